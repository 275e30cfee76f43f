// The quiver executable as scripts and CI use it: exit codes, messages, the trace on standard
// output, determinism, the data folder and quitting on a signal.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/DeveloperAids.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "tests/app/RunnerTestSupport.h"

namespace {

using runner_test::Lines;
using runner_test::ReadFile;
using runner_test::RunQuiver;
using runner_test::ScratchDir;
using runner_test::WriteFile;

struct ExitCase {
  const char* name;
  std::string args;      // after the binary; {dir} is the scratch folder
  std::string scenario;  // written to {dir}/s.json when not empty
  int exitCode;
  std::vector<std::string> errContains;
};

std::string Expand(std::string s, const std::string& dir) {
  for (size_t p; (p = s.find("{dir}")) != std::string::npos;) s.replace(p, 5, dir);
  return s;
}

TEST(QuiverBinary, ExitCodesAndMessages) {
  const std::vector<ExitCase> cases = {
      {"unknown option", "--headless --bogus", "", 2, {"--bogus"}},
      {"frames not a number", "--headless --frames many", "", 2, {"--frames"}},
      {"missing scenario file", "--headless --scenario {dir}/absent.json", "", 2, {"absent.json"}},
      {"malformed scenario names file, line and column",
       "--headless --scenario {dir}/s.json",
       "{\"steps\": [\n  {\"wait\": 1},\n  {\"wait\" 2}\n]}",
       2,
       {"s.json:3:11:", "malformed JSON"}},
      {"scenario not an object", "--headless --scenario {dir}/s.json", "[1, 2]", 2, {"s.json", "JSON object"}},
      {"steps not an array", "--headless --scenario {dir}/s.json", "{\"steps\": {\"wait\": 1}}", 2, {"\"steps\""}},
      {"unknown top-level key", "--headless --scenario {dir}/s.json", "{\"stpes\": []}", 2, {"stpes"}},
      {"unknown verb names the step",
       "--headless --scenario {dir}/s.json",
       "{\"steps\": [{\"wait\": 0}, {\"fly\": 3}]}",
       1,
       {"step 1", "{\"fly\":3}", "unknown verb \"fly\""}},
      {"failed expectation names the step",
       "--headless --scenario {dir}/s.json",
       "{\"steps\": [{\"frames\": 2}, {\"expect\": {\"frame\": 5}}]}",
       1,
       {"step 1", "expectation not met"}},
      {"timeout names the step",
       "--headless --scenario {dir}/s.json",
       "{\"steps\": [{\"until\": {\"log\": \"never logged\"}, \"timeout\": 0.5}]}",
       1,
       {"step 0", "timed out"}},
      {"click on an unknown path",
       "--headless --scenario {dir}/s.json",
       "{\"steps\": [{\"click\": \"lobbyView.NoSuchButton\"}]}",
       1,
       {"lobbyView.NoSuchButton"}},
      {"frame limit with steps left",
       "--headless --frames 5 --scenario {dir}/s.json",
       "{\"steps\": [{\"frames\": 100}]}",
       1,
       {"frame limit"}},
      {"passing scenario",
       "--headless --scenario {dir}/s.json",
       "{\"steps\": [{\"wait\": 0.5}, {\"expect\": {\"frame\": 30}}, {\"tap\": [10, 20]}, {\"quit\": true}]}",
       0,
       {}},
      {"help", "--help", "", 0, {}},
      // Numbers out of range end at once (a frame count beyond any run used to play forever).
      {"frames beyond any run", "--headless --frames 99999999999999999999", "", 2, {"--frames", "2147483647"}},
      {"negative seed", "--headless --seed -1", "", 2, {"--seed"}},
      {"levels out of range", "--headless --autoplay --levels 0", "", 2, {"--levels"}},
      // A trace that cannot be written is lost work: an error, not a quiet success.
      {"trace on a full disk", "--headless --frames 10 --trace /dev/full", "", 1, {"/dev/full", "cannot write"}},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto dir = ScratchDir("case");
    if (!c.scenario.empty()) WriteFile(dir / "s.json", c.scenario);
    const auto r = RunQuiver(Expand(c.args, dir.string()) + " --data-dir '" + (dir / "data").string() + "'", dir);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    for (const std::string& fragment : c.errContains) EXPECT_NE(r.err.find(fragment), std::string::npos) << r.err;
  }
}

TEST(QuiverBinary, AnalyticsThatCannotBeWrittenEndTheRunWithAnError) {
  // The game plays the level on without them; the exit code says they were lost.
  const auto dir = ScratchDir("analytics-full");
  std::filesystem::create_directories(dir / "data");
  std::filesystem::create_symlink("/dev/full", dir / "data" / "analytics.jsonl");
  const auto r = RunQuiver("--headless --autoplay --levels 1 --data-dir '" + (dir / "data").string() + "'", dir);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("cannot write analytics"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("analytics.jsonl"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("1 won"), std::string::npos) << r.out;
}

TEST(QuiverBinary, TraceOnStandardOutputIsJsonLinesOnly) {
  const auto dir = ScratchDir("trace");
  const auto r = RunQuiver("--headless --frames 10 --trace - --data-dir '" + (dir / "data").string() + "'", dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto lines = Lines(r.out);
  ASSERT_GE(lines.size(), 2u);
  int64_t lastFrame = 0;
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    const auto j = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    ASSERT_TRUE(j.is_object());
    ASSERT_TRUE(j.contains("frame") && j["frame"].is_number_integer());
    ASSERT_TRUE(j.contains("t") && j["t"].is_number());
    ASSERT_TRUE(j.contains("kind") && j["kind"].is_string());
    EXPECT_GE(j["frame"].get<int64_t>(), lastFrame);  // in frame order
    lastFrame = j["frame"].get<int64_t>();
  }
  const auto last = nlohmann::json::parse(lines.back());
  EXPECT_EQ(last["kind"], "end");
  EXPECT_EQ(last["frame"], 10);
  EXPECT_NEAR(last["t"].get<double>(), 10.0 / 60.0, 1e-6);
  // The summary moves to standard error when standard output carries the trace.
  EXPECT_NE(r.err.find("ran 10 frames"), std::string::npos);
}

TEST(QuiverBinary, SameScenarioAndSeedGiveTheSameTraceByteForByte) {
  const auto dir = ScratchDir("determinism");
  WriteFile(dir / "s.json", R"({"record": {"completeLevelsCount": 3},
    "steps": [{"wait": 1.5}, {"tap": [360, 640]}, {"frames": 30}, {"pause": true}, {"resume": true},
              {"until": {"frame": 200}}, {"quit": true}]})");
  std::string traces[2];
  for (int run = 0; run < 2; ++run) {
    // The same inputs: the same (fresh) data folder path each time.
    std::filesystem::remove_all(dir / "data");
    const auto r = RunQuiver("--headless --seed 42 --scenario '" + (dir / "s.json").string() + "' --trace '" +
                                 (dir / "trace.jsonl").string() + "' --data-dir '" + (dir / "data").string() + "'",
                             dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    traces[run] = ReadFile(dir / "trace.jsonl");
  }
  EXPECT_FALSE(traces[0].empty());
  EXPECT_EQ(traces[0], traces[1]);
}

// The record the game keeps in the store after a run, or null.
nlohmann::json StoredRecord(const std::filesystem::path& data) {
  const auto prefs = nlohmann::json::parse(ReadFile(data / "prefs.json"), nullptr, false);
  if (!prefs.is_object() || !prefs.contains("StoredData") || !prefs["StoredData"].is_string()) return nullptr;
  return nlohmann::json::parse(prefs["StoredData"].get<std::string>(), nullptr, false);
}

TEST(QuiverBinary, DataFolderIsCreatedAndHoldsStoreAndLog) {
  const auto dir = ScratchDir("data");
  const auto data = dir / "nested" / "data";
  // A record of the current layout, so the game takes it rather than setting it aside.
  nlohmann::json record = {
      {"dataVersion", SaveAndLoadDataFeature{}.dataVersion}, {"completeLevelsCount", 7}, {"earnerdMoneyCount", 120}};
  WriteFile(dir / "s.json", nlohmann::json({{"record", record}, {"steps", {{{"frames", 3}}}}}).dump());
  const auto r =
      RunQuiver("--headless --scenario '" + (dir / "s.json").string() + "' --data-dir '" + data.string() + "'", dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_TRUE(std::filesystem::is_directory(data));
  EXPECT_TRUE(std::filesystem::exists(data / "quiver.log"));
  // The scenario's record went into the store under "StoredData"; the game read it and saved it
  // back when it quit.
  const nlohmann::json saved = StoredRecord(data);
  ASSERT_TRUE(saved.is_object()) << ReadFile(data / "prefs.json");
  EXPECT_EQ(saved.value("completeLevelsCount", -1), 7);
  EXPECT_EQ(saved.value("earnerdMoneyCount", -1), 120);

  // A scenario without a record starts a fresh player in the same folder.
  WriteFile(dir / "fresh.json", R"({"steps": [{"frames": 1}]})");
  const auto r2 = RunQuiver(
      "--headless --scenario '" + (dir / "fresh.json").string() + "' --data-dir '" + data.string() + "'", dir);
  ASSERT_EQ(r2.exitCode, 0) << r2.err;
  const nlohmann::json fresh = StoredRecord(data);
  EXPECT_EQ(fresh.is_object() ? fresh.value("completeLevelsCount", -1) : 0, 0);
}

TEST(QuiverBinary, StartButtonClickedByPathStartsTheRun) {
  // The whole game, headless: the lobby's Start button, clicked by its path through the real UI,
  // sets the run going; quitting saves the record.
  const auto dir = ScratchDir("start");
  WriteFile(dir / "s.json", R"({"steps": [
      {"until": {"channel": "LevelFeature.OnLevelSpawn"}, "timeout": 10},
      {"wait": 1},
      {"expect": {"state": "Lobby"}},
      {"click": "lobbyView.StartButton"},
      {"until": {"state": "Running"}, "timeout": 2},
      {"quit": true}]})");
  const auto r = RunQuiver("--headless --scenario '" + (dir / "s.json").string() + "' --trace '" +
                               (dir / "trace.jsonl").string() + "' --data-dir '" + (dir / "data").string() + "'",
                           dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> kinds;
  for (const std::string& line : Lines(ReadFile(dir / "trace.jsonl"))) {
    const auto j = nlohmann::json::parse(line);
    if (j["kind"] == "ui_click" || j["kind"] == "save") kinds.push_back(j["kind"]);
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"ui_click", "save"}));
}

TEST(QuiverBinary, WindowModePlaysFramesAndQuits) {
  // Under ./test there is a virtual display; where no window can be had the game says so and
  // runs headless. Either way it plays, quits with 0 and uses the data folder it was given.
  const auto dir = ScratchDir("window");
  const auto data = dir / "data";
  const auto r = RunQuiver("--frames 5 --log-level warning --data-dir '" + data.string() + "'", dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const bool windowed = r.out.find("played 5 frames") != std::string::npos;
  const bool fellBack = r.err.find("running headless instead") != std::string::npos;
  EXPECT_TRUE(windowed || fellBack) << r.out << r.err;
  EXPECT_TRUE(std::filesystem::exists(data / "quiver.log"));
  // A scenario is headless only.
  EXPECT_EQ(RunQuiver("--scenario '" + (dir / "stdout.txt").string() + "'", dir).exitCode, 2);
}

// The level-jump buttons and the frame-rate label are a developer's: a development build run from
// its build folder shows them, a player's build (./play builds Release) and an installed game do
// not (tests/app/Install_test.cpp plays the installed one), and --dev shows them in any build.
TEST(QuiverBinary, DeveloperAidsShowInADevelopmentBuildOrWithDevOnly) {
  struct Rule {
    bool developmentBuild, installed, dev, on;
  };
  for (const Rule& r :
       {Rule{false, false, false, false}, Rule{false, false, true, true}, Rule{true, false, false, true},
        Rule{true, true, false, false}, Rule{true, true, true, true}, Rule{false, true, true, true}})
    EXPECT_EQ(app::DeveloperAidsOn(r.developmentBuild, r.installed, r.dev), r.on)
        << r.developmentBuild << r.installed << r.dev;

  // This build as it is: Debug under ./test shows them; the release preset's tests see them hidden.
  const bool developmentBuild = QUIVER_DEVELOPMENT_BUILD != 0;
  for (const char* args : {"", "--dev"}) {
    SCOPED_TRACE(args);
    const auto dir = ScratchDir(*args ? "dev" : "default");
    const bool on = *args || developmentBuild;
    const auto seen = runner_test::SeeDeveloperAids(runner_test::QuiverBinary(), args, dir);
    EXPECT_EQ(seen.levelJump, on);
    EXPECT_EQ(seen.frameCounter, on);
  }
}

TEST(QuiverBinary, TerminateSignalQuitsCleanly) {
  const auto dir = ScratchDir("signal");
  const std::string trace = (dir / "trace.jsonl").string();
  const std::string data = (dir / "data").string();
  const std::string bin = runner_test::QuiverBinary();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    // A run far longer than the test: only the signal ends it.
    execl(bin.c_str(), bin.c_str(), "--headless", "--frames", "2000000000", "--trace", trace.c_str(), "--data-dir",
          data.c_str(), "--log-level", "off", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Wait until the game runs (its first trace line is written at start-up).
  for (int i = 0; i < 200 && ReadFile(trace).find("\"run\"") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "killed instead of quitting";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const auto lines = Lines(ReadFile(trace));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(nlohmann::json::parse(lines.back())["kind"], "end");
}

}  // namespace

namespace {

// Starts quiver with these arguments, its standard output on `outFd` (-1: /dev/null) and its
// standard error in `errFile`.
pid_t SpawnQuiver(const std::vector<std::string>& args, int outFd, const std::string& errFile) {
  const std::string bin = runner_test::QuiverBinary();
  std::vector<char*> argv{const_cast<char*>(bin.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int devNull = open("/dev/null", O_RDWR);
    const int errFd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(devNull, STDIN_FILENO);
    dup2(outFd >= 0 ? outFd : devNull, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    execv(bin.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

// A store holding a returning player's record (7 levels done), as a game would have saved it.
void WriteStore(const std::filesystem::path& data, int levels) {
  std::filesystem::create_directories(data);
  const nlohmann::json record = {{"dataVersion", SaveAndLoadDataFeature{}.dataVersion},
                                 {"completeLevelsCount", levels}};
  WriteFile(data / "prefs.json", nlohmann::json({{"StoredData", record.dump()}}).dump());
}

int CountKind(const std::vector<std::string>& lines, const std::string& kind) {
  int n = 0;
  for (const std::string& line : lines) n += nlohmann::json::parse(line).value("kind", "") == kind;
  return n;
}

// Closing the terminal (SIGHUP), Ctrl-C, Ctrl-\, a service stop or a user signal: each quits the
// game as a player closing it would, so the record is saved exactly once and the exit is clean.
TEST(QuiverBinary, EveryQuitSignalSavesTheRecordOnce) {
  const std::vector<std::pair<int, const char*>> signals = {
      {SIGHUP, "SIGHUP"}, {SIGINT, "SIGINT"}, {SIGQUIT, "SIGQUIT"}, {SIGTERM, "SIGTERM"}, {SIGUSR1, "SIGUSR1"}};
  const auto dir = ScratchDir("signals");
  std::vector<pid_t> pids;
  for (const auto& [sig, name] : signals) {
    const auto data = dir / name;
    WriteStore(data, 7);
    pids.push_back(SpawnQuiver({"--headless", "--frames", "2000000000", "--trace", (data / "trace.jsonl").string(),
                                "--data-dir", data.string(), "--log-level", "off"},
                               -1, (data / "stderr.txt").string()));
    ASSERT_GT(pids.back(), 0);
  }
  for (size_t i = 0; i < signals.size(); ++i) {
    const auto data = dir / signals[i].second;
    for (int w = 0; w < 500 && ReadFile(data / "trace.jsonl").find("\"run\"") == std::string::npos; ++w)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(kill(pids[i], signals[i].first), 0);
  }
  for (size_t i = 0; i < signals.size(); ++i) {
    SCOPED_TRACE(signals[i].second);
    const auto data = dir / signals[i].second;
    int status = 0;
    ASSERT_EQ(waitpid(pids[i], &status, 0), pids[i]);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal without saving; " << ReadFile(data / "stderr.txt");
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(data / "stderr.txt");
    const auto lines = Lines(ReadFile(data / "trace.jsonl"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(CountKind(lines, "save"), 1);
    EXPECT_EQ(nlohmann::json::parse(lines.back())["kind"], "end");
    const nlohmann::json saved = StoredRecord(data);
    ASSERT_TRUE(saved.is_object()) << ReadFile(data / "prefs.json");
    EXPECT_EQ(saved.value("completeLevelsCount", -1), 7);
  }
}

// The trace goes to a pipe whose reader goes away: the game neither dies of SIGPIPE nor plays on
// writing to nobody. It saves the record and exits 1, saying why.
TEST(QuiverBinary, TraceReaderGoingAwayEndsTheRunWithTheRecordSaved) {
  const auto dir = ScratchDir("pipe");
  const auto data = dir / "data";
  WriteStore(data, 4);
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);  // the game must not hold the read end itself
  const pid_t pid = SpawnQuiver(
      {"--headless", "--frames", "2000000000", "--trace", "-", "--data-dir", data.string(), "--log-level", "off"},
      fds[1], (dir / "stderr.txt").string());
  ASSERT_GT(pid, 0);
  close(fds[1]);
  std::string seen;
  char buf[4096];
  while (seen.find("\"run\"") == std::string::npos) {
    const ssize_t n = read(fds[0], buf, sizeof buf);
    ASSERT_GT(n, 0) << ReadFile(dir / "stderr.txt");
    seen.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(ReadFile(dir / "stderr.txt").find("cannot write the trace"), std::string::npos)
      << ReadFile(dir / "stderr.txt");
  const nlohmann::json saved = StoredRecord(data);
  ASSERT_TRUE(saved.is_object()) << ReadFile(data / "prefs.json");
  EXPECT_EQ(saved.value("completeLevelsCount", -1), 4);
}

}  // namespace
