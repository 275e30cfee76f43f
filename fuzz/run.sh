#!/usr/bin/env bash
# Builds the fuzz targets (the "fuzz" preset: clang 14, libFuzzer, ASan and UBSan, in build/fuzz)
# and runs each one for SECONDS (default 60) on a corpus seeded from the shipped files.
#
#   fuzz/run.sh                 every target for 60 s, one after another (what CI runs)
#   fuzz/run.sh 600             every target for 10 minutes
#   fuzz/run.sh 3600 level      one target for an hour
#   FUZZ_PARALLEL=1 fuzz/run.sh 600     all targets at once (one process each)
#   FUZZ_WORKERS=2 fuzz/run.sh 600      each target with 2 libFuzzer workers (-fork)
#
# Targets: record (the saved record), level (level files through the validator), settings (every
# settings asset record), scenario (the runner's scenario files). The corpus grows in
# build/fuzz/corpus/<target> and is kept between runs; a crash, hang (10 s), or sanitizer report
# leaves its input in build/fuzz/artifacts/ and makes the script exit 1. Logs: build/fuzz/logs/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(record level settings scenario)
build=$root/build/fuzz

cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${FUZZ_BUILD_JOBS:-4}"

seed_dirs() {
  case $1 in
    record) echo "$root/fuzz/seeds/record" ;;
    level) echo "$root/assets/Levels" ;;
    settings) echo "$root/assets" ;;
    scenario) echo "$root/fuzz/seeds/scenario" ;;
  esac
}

run_one() {
  local t=$1 corpus=$build/corpus/$1 log=$build/logs/$1.log
  mkdir -p "$corpus" "$build/artifacts" "$build/logs"
  local fork=()
  [ "${FUZZ_WORKERS:-1}" -gt 1 ] && fork=(-fork="$FUZZ_WORKERS" -ignore_crashes=0)
  # settings seeds: the asset folder's own files (not its Levels/ subfolder, which level uses).
  local status=0
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/fuzz_$t" "${fork[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=131072 -dict="$root/fuzz/json.dict" -artifact_prefix="$build/artifacts/$t-" -print_final_stats=1 \
    "$corpus" "$(seed_dirs "$t")" >"$log" 2>&1 || status=$?
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | awk '{s += $2} END {print s + 0}')
  local cov
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | awk '{print $2}')
  if [ $status -eq 0 ]; then
    echo "fuzz_$t: ok, ${seconds} s, $runs inputs, coverage ${cov:-?}, corpus $(ls "$corpus" | wc -l) files"
  else
    echo "fuzz_$t: FAILED (exit $status), see $log and build/fuzz/artifacts/"
    grep -m5 -E 'ERROR|runtime error|fuzz check failed|deadly signal|timeout' "$log" || true
  fi
  return $status
}

failed=0
if [ "${FUZZ_PARALLEL:-0}" = 1 ]; then
  pids=()
  for t in "${targets[@]}"; do
    run_one "$t" &
    pids+=($!)
  done
  for p in "${pids[@]}"; do wait "$p" || failed=1; done
else
  for t in "${targets[@]}"; do run_one "$t" || failed=1; done
fi
exit $failed
