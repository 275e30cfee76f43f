// Analytics through the real game, played headless by scenarios: the level events and their
// parameters in order for a win, a restart, a loss and a level left by quitting mid-run (reported
// at the next launch); analytics.jsonl holding exactly the traced events; the file surviving a
// kill -9 with whole lines; no build key in the log, the trace or the file.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "app/HeadlessRunner.h"
#include "tests/app/RunnerTestSupport.h"

namespace {

using json = nlohmann::ordered_json;
using runner_test::Lines;
using runner_test::ReadFile;
using runner_test::ScratchDir;
using runner_test::WriteFile;
namespace fs = std::filesystem;

struct GameRun {
  int exitCode = -1;
  std::string err;
  std::vector<json> trace;

  std::vector<json> OfKind(const std::string& kind) const {
    std::vector<json> out;
    for (auto& r : trace)
      if (r["kind"] == kind) out.push_back(r);
    return out;
  }
  std::vector<json> Events(const std::string& name = "") const {
    std::vector<json> out;
    for (auto& r : OfKind("analytics"))
      if (name.empty() || r["event"] == name) out.push_back(r);
    return out;
  }
};

// Plays a scenario (or, with an empty text, 300 plain frames) in-process on this data folder.
GameRun Play(const fs::path& dir, const std::string& name, const std::string& scenario) {
  app::Options o;
  o.headless = true;
  if (!scenario.empty()) {
    WriteFile(dir / (name + ".json"), scenario);
    o.scenarioFile = (dir / (name + ".json")).string();
  } else {
    o.frames = 300;
  }
  o.traceFile = (dir / (name + ".trace.jsonl")).string();
  o.dataDir = (dir / "data").string();
  o.consoleLogOff = true;
  std::ostringstream out, err;
  GameRun r;
  r.exitCode = app::RunHeadless(o, out, err);
  r.err = err.str();
  for (const std::string& line : Lines(ReadFile(o.traceFile))) r.trace.push_back(json::parse(line));
  return r;
}

std::vector<std::string> Keys(const json& o) {
  std::vector<std::string> keys;
  for (auto it = o.begin(); it != o.end(); ++it) keys.push_back(it.key());
  return keys;
}

const std::vector<std::string> kStartKeys{"level_number", "level_name",   "level_count", "level_diff",
                                          "level_loop",   "level_random", "level_type"};
std::vector<std::string> FinishKeys() {
  std::vector<std::string> k = kStartKeys;
  for (const char* extra : {"result", "time", "progress", "continue"}) k.push_back(extra);
  return k;
}

// {event, params} of every line of a JSON Lines file; every line must parse.
std::vector<json> FileEvents(const fs::path& file) {
  std::vector<json> out;
  for (const std::string& line : Lines(ReadFile(file))) {
    json j = json::parse(line, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << "a torn line in " << file << ": " << line;
    if (!j.is_discarded()) out.push_back(json{{"event", j["event"]}, {"params", j["params"]}});
  }
  return out;
}
std::vector<json> TraceEvents(const std::vector<GameRun>& runs) {
  std::vector<json> out;
  for (const GameRun& r : runs)
    for (auto& e : r.Events()) out.push_back(json{{"event", e["event"]}, {"params", e["params"]}});
  return out;
}

// The build keys, set to values that cannot appear by chance.
const char* kKeySettings = R"("TrackionSettings": {"devKey": "DEVKEY-5b1f9c0e", "appID": "APPID-77e3a2d4"},
    "RateUsSettings": {"StorePageUrl": "https://store.invalid/STOREPAGE-c91d"})";

TEST(AnalyticsRun, LevelEventsCarryTheirParametersForAWinARestartALossAndALevelLeftMidRun) {
  const fs::path dir = ScratchDir("levels");
  // A win of level 1 (the bot), Next; level 2 started and restarted; started again and lost by
  // standing still, then Retry; started once more and the app closed mid-run.
  const GameRun first = Play(dir, "first", std::string(R"({"settings": {)") + kKeySettings + R"(}, "steps": [
      {"autoplay": true, "levels": 1},
      {"wait": 1.5}, {"click": "completeView.nextLevelBTN"},
      {"wait": 3}, {"click": "lobbyView.StartButton"},
      {"wait": 3}, {"click": "playView.RestartButton"},
      {"wait": 3}, {"click": "lobbyView.StartButton"},
      {"until": {"state": "LevelFailed"}, "timeout": 180},
      {"wait": 1.5}, {"click": "failView.retryButton"},
      {"wait": 3}, {"click": "lobbyView.StartButton"},
      {"wait": 4.5}, {"quit": true}]})");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const auto starts = first.Events("level_start");
  const auto finishes = first.Events("level_finish");
  ASSERT_EQ(starts.size(), 4u);
  ASSERT_EQ(finishes.size(), 3u);
  for (auto& s : starts) EXPECT_EQ(Keys(s["params"]), kStartKeys);
  for (auto& f : finishes) EXPECT_EQ(Keys(f["params"]), FinishKeys());

  const json& s1 = starts[0]["params"];
  EXPECT_EQ(s1, (json{{"level_number", 1},
                      {"level_name", "1_level"},
                      {"level_count", 1},
                      {"level_diff", "easy"},
                      {"level_loop", 1},
                      {"level_random", 0},
                      {"level_type", "normal"}}));
  const json& win = finishes[0]["params"];
  EXPECT_EQ(win["level_number"], 1);
  EXPECT_EQ(win["result"], "win");
  EXPECT_EQ(win["progress"], 100);
  EXPECT_EQ(win["continue"], 0);
  EXPECT_GT(win["time"].get<int>(), 5);

  const json& restart = finishes[1]["params"];
  EXPECT_EQ(restart["level_number"], 2);
  EXPECT_EQ(restart["level_name"], "2_level");
  EXPECT_EQ(restart["level_count"], 2);
  EXPECT_EQ(restart["result"], "restart");
  EXPECT_GE(restart["time"].get<int>(), 3);
  EXPECT_LE(restart["time"].get<int>(), 4);
  EXPECT_LT(restart["progress"].get<int>(), 100);

  const json& lose = finishes[2]["params"];
  EXPECT_EQ(lose["level_number"], 2) << "a loss counts no level";
  EXPECT_EQ(lose["level_count"], 3);
  EXPECT_EQ(lose["result"], "lose");
  // Lost at the first camp, where the level begins: nothing of the path walked yet.
  EXPECT_GE(lose["progress"].get<int>(), 0);
  EXPECT_LT(lose["progress"].get<int>(), 100);
  EXPECT_EQ(starts[3]["params"]["level_count"], 4);

  // The app closed mid-run: the saved record says a level is unfinished, with its time so far.
  const json saved = first.OfKind("save").back()["record"];
  EXPECT_EQ(saved["isNeedLeaveEvent"], true);
  EXPECT_GE(saved["timeOnLevel"].get<int>(), 4);
  EXPECT_LE(saved["timeOnLevel"].get<int>(), 5);

  // The next launch reports it at its first level spawn, before anything else about levels.
  const GameRun second = Play(dir, "second", "");
  ASSERT_EQ(second.exitCode, 0) << second.err;
  const auto events = second.Events();
  ASSERT_FALSE(events.empty());
  const json& closed = events[0]["params"];
  EXPECT_EQ(events[0]["event"], "level_finish");
  EXPECT_EQ(Keys(closed), FinishKeys());
  EXPECT_EQ(closed["result"], "game_closed");
  EXPECT_EQ(closed["level_number"], 2);
  EXPECT_EQ(closed["level_count"], 4);
  EXPECT_EQ(closed["time"], saved["timeOnLevel"]);
  EXPECT_EQ(closed["progress"], saved["levelProgress"]);
  EXPECT_EQ(closed["continue"], saved["ContinueCount"]);
  EXPECT_EQ(second.OfKind("save").back()["record"]["isNeedLeaveEvent"], false);
  EXPECT_EQ(second.Events("level_finish").size(), 1u) << "reported once";

  // The file holds exactly the events the two runs traced, in order, one whole object a line.
  EXPECT_EQ(FileEvents(dir / "data" / "analytics.jsonl"), TraceEvents({first, second}));

  // The build keys are handed to their SDKs and shown nowhere.
  for (const fs::path& f : {dir / "data" / "quiver.log", dir / "first.trace.jsonl", dir / "second.trace.jsonl",
                            dir / "data" / "analytics.jsonl"}) {
    const std::string text = ReadFile(f);
    ASSERT_FALSE(text.empty()) << f;
    for (const char* key : {"DEVKEY-5b1f9c0e", "APPID-77e3a2d4", "STOREPAGE-c91d"})
      EXPECT_EQ(text.find(key), std::string::npos) << key << " in " << f;
  }
  // The attribution and social SDKs were started.
  const std::string log = ReadFile(dir / "data" / "quiver.log");
  EXPECT_NE(log.find("SociumManager: QZ.Init() called with "), std::string::npos);
  EXPECT_NE(log.find("SociumManager: InitCompleteCalled: IsLoggedIn='False' IsInitialized='True'"), std::string::npos);
  EXPECT_NE(log.find("ATTRIBUTION: started"), std::string::npos);
}

// Starts quiver playing by itself, writing its trace and analytics into dir.
pid_t StartBot(const fs::path& dir) {
  const std::string bin = runner_test::QuiverBinary();
  const std::string data = (dir / "data").string();
  const std::string trace = (dir / "trace.jsonl").string();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execl(bin.c_str(), bin.c_str(), "--headless", "--autoplay", "--levels", "30", "--seed", "2", "--data-dir",
          data.c_str(), "--trace", trace.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

TEST(AnalyticsRun, AKillBetweenSendsLeavesWholeLinesThatTheTraceAlsoHolds) {
  // Killed at a different moment each time: after the first send, after a few, mid-level.
  for (int lines : {1, 4, 7}) {
    const fs::path dir = ScratchDir("kill" + std::to_string(lines));
    const fs::path file = dir / "data" / "analytics.jsonl";
    const pid_t pid = StartBot(dir);
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline &&
           (!fs::exists(file) || static_cast<int>(Lines(ReadFile(file)).size()) < lines))
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(37 * lines));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the game ended before it was killed";

    const auto inFile = FileEvents(file);
    ASSERT_GE(static_cast<int>(inFile.size()), lines);
    // The trace is written every frame; a kill may tear its last line, which is left out.
    std::vector<json> traced;
    for (const std::string& line : Lines(ReadFile(dir / "trace.jsonl"))) {
      json r = json::parse(line, nullptr, false);
      if (!r.is_discarded() && r["kind"] == "analytics")
        traced.push_back(json{{"event", r["event"]}, {"params", r["params"]}});
    }
    // Everything sent is in the file; what was still queued (nothing, between level events)
    // may be traced and lost.
    ASSERT_LE(inFile.size(), traced.size());
    EXPECT_EQ(inFile, std::vector<json>(traced.begin(), traced.begin() + static_cast<long>(inFile.size())));
  }
}

}  // namespace
