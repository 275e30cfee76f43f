#pragma once
// Helpers for runner tests: scratch folders, files, running the real quiver binary, scenarios
// played in-process, and a fixture ticking an in-process game session frame by frame.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/GameSession.h"
#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "app/Scenario.h"
#include "engine/core/Scene.h"
#include "engine/core/Trace.h"
#include "engine/ui/UISystem.h"

namespace runner_test {

inline std::string QuiverBinary() {
  return std::string(QUIVER_BINARY_DIR) + "/quiver";
}

// A fresh, empty folder per call (and per process: builds may run side by side) under the test's temporary folder.
inline std::filesystem::path ScratchDir(const std::string& name) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / "quiver-tests" /
      (std::string(info->test_suite_name()) + "." + info->name() + "." + name + "." + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteFile(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

struct ProcessResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs a program with these arguments (single-quoted for the shell), capturing both streams.
inline ProcessResult RunProgram(const std::string& program, const std::string& args,
                                const std::filesystem::path& scratch) {
  const auto outFile = scratch / "stdout.txt";
  const auto errFile = scratch / "stderr.txt";
  const std::string cmd =
      "'" + program + "' " + args + " >'" + outFile.string() + "' 2>'" + errFile.string() + "' </dev/null";
  const int status = std::system(cmd.c_str());
  ProcessResult r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadFile(outFile);
  r.err = ReadFile(errFile);
  return r;
}

// Runs quiver with these arguments (single-quoted for the shell), capturing both streams.
inline ProcessResult RunQuiver(const std::string& args, const std::filesystem::path& scratch) {
  return RunProgram(QuiverBinary(), args, scratch);
}

// Which developer aids a quiver executable shows with these extra arguments, found by playing
// them headless: the level-jump buttons ("<" and ">") clicked by their paths, and the frame-rate
// label among the overlay's labels. Each is a scenario that passes when the aid is there and
// fails on exactly the missing aid otherwise; anything else is a test failure.
struct DeveloperAidsSeen {
  bool levelJump = false;
  bool frameCounter = false;
};

inline DeveloperAidsSeen SeeDeveloperAids(const std::string& program, const std::string& args,
                                          const std::filesystem::path& scratch) {
  DeveloperAidsSeen seen;
  // Once the level-load view has faded out: ">" builds the next level, "<" the one before again.
  WriteFile(scratch / "jump.json", R"({"steps": [
      {"until": {"channel": "LevelFeature.OnLevelSpawn"}, "timeout": 10}, {"frames": 40},
      {"click": "NextLevelButton"}, {"frames": 40}, {"click": "PrevLevelButton"}, {"frames": 40}]})");
  const auto trace = scratch / "jump.jsonl";
  ProcessResult r = RunProgram(program,
                               args + " --headless --scenario '" + (scratch / "jump.json").string() + "' --trace '" +
                                   trace.string() + "' --data-dir '" + (scratch / "jump-data").string() + "'",
                               scratch);
  if (r.exitCode == 0) {
    std::vector<std::string> built;
    for (const std::string& line : Lines(ReadFile(trace))) {
      const auto j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_object() && j.value("kind", "") == "channel" && j.value("channel", "") == "OnGenerateLevel")
        built.push_back(j["args"][0].get<std::string>());
    }
    EXPECT_EQ(built, (std::vector<std::string>{"Level_01", "Level_02", "Level_01"}));
    seen.levelJump = true;
  } else {
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("'NextLevelButton'"), std::string::npos) << r.err;
  }
  WriteFile(scratch / "fps.json", R"j({"steps": [{"frames": 30}, {"expect": {"gui_label": " fps)"}}]})j");
  r = RunProgram(program,
                 args + " --headless --scenario '" + (scratch / "fps.json").string() + "' --data-dir '" +
                     (scratch / "fps-data").string() + "'",
                 scratch);
  if (r.exitCode == 0) {
    seen.frameCounter = true;
  } else {
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("no overlay label of the last frame contains"), std::string::npos) << r.err;
  }
  return seen;
}

// A scenario played in-process through the headless runner: its exit code, what it wrote to the
// error stream, its trace (as written and as records) and the log of its data folder.
struct ScenarioRunOutcome {
  int exitCode = -1;
  std::string err;
  std::string traceText;
  std::string logText;  // quiver.log of the run's data folder
  std::vector<nlohmann::json> trace;
};

// Plays this scenario text in a fresh scratch folder (named `scratchName`) with a fresh record;
// `dev`: with the developer aids.
inline ScenarioRunOutcome RunScenarioInProcess(const std::string& scenarioText, const std::string& scratchName,
                                               bool dev = false) {
  const auto dir = ScratchDir(scratchName);
  WriteFile(dir / "s.json", scenarioText);
  app::Options o;
  o.headless = true;
  o.scenarioFile = (dir / "s.json").string();
  o.traceFile = (dir / "trace.jsonl").string();
  o.dataDir = (dir / "data").string();
  o.consoleLogOff = true;
  o.dev = dev;
  std::ostringstream out, err;
  ScenarioRunOutcome r;
  r.exitCode = app::RunHeadless(o, out, err);
  r.err = err.str();
  r.traceText = ReadFile(dir / "trace.jsonl");
  r.logText = ReadFile(dir / "data" / "quiver.log");
  for (const std::string& line : Lines(r.traceText)) r.trace.push_back(nlohmann::json::parse(line));
  return r;
}

inline constexpr float kFrame = 1.0f / 60.0f;

// A game session in-process, its scene ticked frame by frame as headless: the UI lays out and
// takes pointers but builds nothing to draw. The trace sink is cleared when the test ends.
class SessionTest : public ::testing::Test {
 protected:
  // Begins the session (`scenario` may be null) and builds the scene; `beforeBuild` runs in
  // between (a trace sink set there sees the build).
  void BeginSession(uint64_t seed, const app::Scenario* scenario, const std::function<void()>& beforeBuild = {}) {
    std::string error;
    ASSERT_TRUE(session_.Begin("", seed, scenario, error)) << error;
    if (beforeBuild) beforeBuild();
    scene_ = &session_.BuildScene();
    if (auto* ui = scene_->FindSystem<engine::UISystem>()) ui->buildDrawList = false;
  }
  // A returning player about to play level `number`.
  void BeginLevel(int number, uint64_t seed, const std::function<void()>& beforeBuild = {}) {
    app::Scenario scenario;
    scenario.record = {{"dataVersion", 1}, {"completeLevelsCount", number - 1}};
    BeginSession(seed, &scenario, beforeBuild);
  }
  void TearDown() override {
    engine::Trace::SetSink({});
    session_.End();
  }
  // Ticks (running `each` before every frame) until `done`, at most `seconds` of game time.
  bool TickUntil(const std::function<bool()>& done, float seconds, const std::function<void()>& each = {}) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
      if (done()) return true;
      if (each) each();
      scene_->Tick(kFrame);
    }
    return done();
  }

  app::GameSession session_;
  engine::Scene* scene_ = nullptr;
};

}  // namespace runner_test
