// The tutorial through the headless runner: a new player's first level played as a scenario by
// tapping the aim marks (the tap_aim verb), the master switch (show_tutor), the verbs' failures,
// and the autoplay bot following the marks.
#include <functional>
#include <sstream>

#include "app/HeadlessRunner.h"
#include "tests/app/RunnerTestSupport.h"

namespace {

using json = nlohmann::json;

struct Outcome : runner_test::ScenarioRunOutcome {
  // Index of the first record at or after `from` that matches, or -1.
  int Find(const std::function<bool(const json&)>& match, int from = 0) const {
    for (int i = std::max(from, 0); i < static_cast<int>(trace.size()); ++i)
      if (match(trace[static_cast<size_t>(i)])) return i;
    return -1;
  }
  int Channel(const std::string& hub, const std::string& channel, int from = 0) const {
    return Find([&](const json& r) { return r["kind"] == "channel" && r["hub"] == hub && r["channel"] == channel; },
                from);
  }
  int Log(const std::string& text) const {
    return Find([&](const json& r) { return r["kind"] == "log" && r["message"] == text; });
  }
};

Outcome RunTutorialScenario(const std::string& scenarioText) {
  return {runner_test::RunScenarioInProcess(scenarioText, "run")};
}

constexpr const char* kStart = R"({"until": {"channel": "LevelFeature.OnLevelSpawn"}, "timeout": 10}, {"wait": 0.5},
    {"click": "lobbyView.StartButton"}, {"until": {"state": "Running"}, "timeout": 3})";

TEST(TutorialRun, ANewPlayersFirstLevelIsTaughtByItsAimMarks) {
  const Outcome r = RunTutorialScenario(std::string(R"({"steps": [)") + kStart + R"(,
      {"tap_aim": "firstAims[0]"}, {"wait": 0.5}, {"select_arrow": "Fire"}, {"tap_aim": "firstAims[1]"},
      {"tap_aim": "firstAims[2]", "timeout": 40}, {"until": {"channel": "EnemyFeature.OnMoveEnemies"}, "timeout": 2},
      {"until": {"state": "LevelComplete"}, "timeout": 30}]})");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const int spawn = r.Channel("LevelFeature", "OnLevelSpawn");
  const int slot = r.Channel("TutorialFeature", "tutorActions[0]");
  ASSERT_GE(slot, 0);
  EXPECT_EQ(r.trace[static_cast<size_t>(slot)]["frame"], r.trace[static_cast<size_t>(spawn)]["frame"]);
  const int running = r.Find([](const json& j) { return j["kind"] == "state" && j["state"] == "Running"; });
  const int stop = r.Channel("EnemyFeature", "OnStopEnemies", running);
  ASSERT_GE(stop, 0);
  EXPECT_EQ(r.trace[static_cast<size_t>(stop)]["frame"], r.trace[static_cast<size_t>(running)]["frame"])
      << "the camp is stopped as the run begins";
  // In order: the head shot with the plain arrow, the fire arrow's burn, the walk to the next
  // camp, its burn, and only then the enemies walk.
  const int head = r.Channel("EnemyFeature", "OnHeadShot", stop);
  const int burn = r.Channel("EnemyFeature", "OnFireEnemy", head);
  const int nextStop = r.Channel("PlayerFeature", "OnStop", burn);
  const int move = r.Channel("EnemyFeature", "OnMoveEnemies", nextStop);
  const int burn2 = r.Channel("EnemyFeature", "OnFireEnemy", nextStop);
  EXPECT_TRUE(head > 0 && burn > head && nextStop > burn && move > nextStop && burn2 > nextStop)
      << head << " " << burn << " " << nextStop << " " << move << " " << burn2;
  EXPECT_EQ(r.Channel("EnemyFeature", "OnMoveEnemies"), move) << "nothing walks before the step ends";
  EXPECT_GE(r.Log("Shoot In ICE"), 0);
}

TEST(TutorialRun, TheSwitchOffRunsNoStep) {
  const Outcome r = RunTutorialScenario(std::string(R"({"steps": [{"show_tutor": false}, )") + kStart +
                                        R"(, {"wait": 1.5}, {"tap_enemy": {"part": "Head"}}, {"wait": 3}]})");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_LT(r.Channel("TutorialFeature", "tutorActions[0]"), 0);
  EXPECT_LT(r.Channel("EnemyFeature", "OnStopEnemies"), 0);
  EXPECT_GE(r.Channel("EnemyFeature", "OnHeadShot"), 0) << "the field takes the player's own tap";
}

TEST(TutorialRun, TheVerbsRefuseWhatTheyCannotDo) {
  struct Case {
    std::string steps;
    const char* message;
  };
  for (const Case& c : {
           Case{R"({"tap_aim": 3})", "\"tap_aim\" takes the name of an aim mark"},
           Case{R"({"tap_aim": "firstAims[0]", "timeout": -1})", "\"timeout\" takes seconds"},
           Case{R"({"show_tutor": "no"})", "\"show_tutor\" takes true or false"},
           Case{R"({"tap_aim": "tenthAims[0]"})", "tap_aim: the tutorial has no aim mark 'tenthAims[0]'"},
           // The first level's step never shows another step's mark.
           Case{std::string(kStart) + R"(, {"tap_aim": "secondAims[0]", "timeout": 1})",
                "tap_aim: the aim mark 'secondAims[0]' was not shown with the bow loaded within 1 s"},
           // The step holds the arrow buttons until it asks for the fire arrow: a press does nothing.
           Case{std::string(kStart) + R"(, {"select_arrow": "Fire"})",
                R"(step 4 {"select_arrow":"Fire"} failed: select_arrow: the Fire arrow button is held)"},
       }) {
    SCOPED_TRACE(c.steps);
    const Outcome r = RunTutorialScenario(R"({"steps": [)" + c.steps + "]}");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST(TutorialRun, TheBotFollowsTheMarksAndWinsTheFirstLevel) {
  const Outcome r = RunTutorialScenario(R"({"steps": [{"autoplay": true, "levels": 1}]})");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  int at = 0;
  for (const char* mark : {"firstAims[0]", "firstAims[1]", "firstAims[2]"}) {
    at = r.Find([&](const json& j) { return j["kind"] == "bot" && j.value("target", "") == mark; }, at);
    ASSERT_GE(at, 0) << mark;
    EXPECT_EQ(r.trace[static_cast<size_t>(at)]["why"], "tutorial: the step's aim mark");
  }
  EXPECT_GE(r.Find([](const json& j) { return j["kind"] == "state" && j["state"] == "LevelComplete"; }, at), 0);
}

}  // namespace
