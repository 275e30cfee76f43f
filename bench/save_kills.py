#!/usr/bin/env python3
"""Kills games while they save, and checks that the saved record is never torn and never lost.

  bench/save_kills.py [--build build/release] [--runs 1000] [--lanes 4]

Two measures, each `--runs` times, spread over `--lanes` data folders played side by side:

  kill -9  bench/save_storm saves the record over and over into the store (each record carries a
           counter, acknowledged on standard output once its save returned) and is killed with
           SIGKILL a random 0 to 30 ms after its first save. The store must then parse, hold one
           whole record (torn: it does not), and hold the last acknowledged counter or the one
           after it (lost: an older one, or none).
  SIGHUP   quiver --headless --autoplay plays in the lane's folder and gets SIGHUP (a closed
           terminal) a random 0 to 1 s after it starts. It must exit 0, write exactly one "save"
           trace record, and the store must hold that very record; progress never goes back.

Build first: cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUIVER_BUILD_TESTS=OFF
-DQUIVER_BUILD_BENCH=ON && cmake --build build/release -j4 --target quiver save_storm
"""
import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time


def read_record(store):
    """The record in the store, or a string saying why there is none."""
    try:
        with open(store, "rb") as f:
            prefs = json.loads(f.read())
        record = json.loads(prefs["StoredData"])
        return record
    except FileNotFoundError:
        return "no store"
    except (ValueError, KeyError, TypeError) as e:
        return "unreadable store: %s" % e


def kill9_lane(args, lane, runs, results):
    folder = tempfile.mkdtemp(prefix="quiver-kill9-%d-" % lane)
    store = os.path.join(folder, "prefs.json")
    rng = random.Random(lane)
    acked = 0
    for _ in range(runs):
        proc = subprocess.Popen([args.storm, store, str(acked + 1)], stdout=subprocess.PIPE)
        first = proc.stdout.readline()
        if first:
            acked = int(first)
        time.sleep(rng.uniform(0.0, 0.030))
        proc.send_signal(signal.SIGKILL)
        rest = proc.stdout.read()
        proc.wait()
        lines = rest.split()
        if lines:
            acked = int(lines[-1])
        record = read_record(store)
        if isinstance(record, str):
            results["torn"] += 1
            results["problems"].append("lane %d: %s" % (lane, record))
            continue
        n = record.get("completeLevelsCount")
        padding = record.get("padding", "")
        if not isinstance(n, int) or len(padding) != 200 + (n % 13) * 700:
            results["torn"] += 1
            results["problems"].append("lane %d: partial record %r" % (lane, str(record)[:80]))
        elif n < acked:
            results["lost"] += 1
            results["problems"].append("lane %d: counter %d on disk after %d was saved" % (lane, n, acked))
        elif n > acked + 1:
            results["problems"].append("lane %d: counter %d on disk, only %d acknowledged" % (lane, n, acked))
        acked = max(acked, n)
        results["runs"] += 1
    results["saves"] += acked
    results["leftovers"] += len([f for f in os.listdir(folder) if f != "prefs.json"])
    shutil.rmtree(folder, ignore_errors=True)


def sighup_lane(args, lane, runs, results):
    folder = tempfile.mkdtemp(prefix="quiver-sighup-%d-" % lane)
    data = os.path.join(folder, "data")
    trace = os.path.join(folder, "trace.jsonl")
    rng = random.Random(1000 + lane)
    best = 0
    for run in range(runs):
        if os.path.exists(trace):
            os.remove(trace)
        cmd = [args.quiver, "--headless", "--autoplay", "--seed", str(run + 1), "--data-dir", data, "--trace",
               trace, "--log-level", "off"]
        proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.time() + 30
        while time.time() < deadline:
            try:
                with open(trace, "rb") as f:
                    if b'"run"' in f.read(4096):
                        break
            except FileNotFoundError:
                pass
            time.sleep(0.005)
        time.sleep(rng.uniform(0.0, 1.0))
        proc.send_signal(signal.SIGHUP)
        _, err = proc.communicate(timeout=60)
        results["runs"] += 1
        problem = None
        saves = []
        last_kind = None
        try:
            with open(trace, "rb") as f:
                for line in f:
                    rec = json.loads(line)
                    last_kind = rec.get("kind")
                    if last_kind == "save":
                        saves.append(rec["record"])
        except (OSError, ValueError) as e:
            problem = "trace: %s" % e
        record = read_record(os.path.join(data, "prefs.json"))
        if problem:
            pass
        elif proc.returncode != 0:
            problem = "exit %d: %s" % (proc.returncode, err.decode(errors="replace").strip()[-200:])
        elif len(saves) != 1:
            problem = "%d saves in the trace" % len(saves)
        elif last_kind != "end":
            problem = "the trace ends with %r" % last_kind
        elif isinstance(record, str):
            problem = record
        elif record != saves[0]:
            problem = "the store holds another record than the one saved"
        elif record.get("completeLevelsCount", 0) < best:
            problem = "progress went back from %d to %d" % (best, record.get("completeLevelsCount", 0))
        if problem:
            results["failed"] += 1
            results["problems"].append("lane %d run %d: %s" % (lane, run, problem))
        else:
            results["saved"] += 1
            best = record.get("completeLevelsCount", 0)
    results["levels"] += best
    shutil.rmtree(folder, ignore_errors=True)


def run_lanes(target, args, counters):
    results = dict(counters, problems=[])
    lock = threading.Lock()
    per_lane = [args.runs // args.lanes + (1 if i < args.runs % args.lanes else 0) for i in range(args.lanes)]

    def lane_main(i):
        mine = dict(counters, problems=[])
        target(args, i, per_lane[i], mine)
        with lock:
            for k in counters:
                results[k] += mine[k]
            results["problems"] += mine["problems"]

    threads = [threading.Thread(target=lane_main, args=(i,)) for i in range(args.lanes)]
    start = time.time()
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    results["seconds"] = time.time() - start
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--runs", type=int, default=1000)
    parser.add_argument("--lanes", type=int, default=4)
    parser.add_argument("--only", choices=["kill9", "sighup"])
    args = parser.parse_args()
    args.quiver = os.path.join(args.build, "quiver")
    args.storm = os.path.join(args.build, "bench", "save_storm")
    ok = True
    if args.only in (None, "kill9"):
        r = run_lanes(kill9_lane, args, {"runs": 0, "torn": 0, "lost": 0, "saves": 0, "leftovers": 0})
        print("kill -9 during saves: %d runs, %d torn, %d lost (%d saves in all, %d temporary files left, %.0f s)"
              % (r["runs"], r["torn"], r["lost"], r["saves"], r["leftovers"], r["seconds"]))
        for p in r["problems"][:20]:
            print("  " + p)
        ok = ok and r["torn"] == 0 and r["lost"] == 0 and r["runs"] == args.runs
    if args.only in (None, "sighup"):
        r = run_lanes(sighup_lane, args, {"runs": 0, "saved": 0, "failed": 0, "levels": 0})
        print("SIGHUP while playing: %d runs, record saved %d times, %d failed (%d levels won in all lanes, %.0f s)"
              % (r["runs"], r["saved"], r["failed"], r["levels"], r["seconds"]))
        for p in r["problems"][:20]:
            print("  " + p)
        ok = ok and r["failed"] == 0 and r["runs"] == args.runs
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
