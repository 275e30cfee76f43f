// Scenarios run in-process through app::RunHeadless: step timing, the registries of verbs and
// conditions, clicks by UI path, pause and quit through the platform notifications.
#include <sstream>

#include "app/HeadlessRunner.h"
#include "app/Scenario.h"
#include "app/ScenarioConditions.h"
#include "app/ScenarioVerbs.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/Platform.h"
#include "engine/ui/UiPathRegistry.h"
#include "tests/app/RunnerTestSupport.h"

namespace {

using json = nlohmann::json;

// Runs JSON scenarios inside the test process and judges them by the exit code, the error text and
// the trace records they leave. A test first registers the verbs or conditions it needs in the
// process-wide registries, then passes the text to RunScenario and filters the returned trace by
// kind. Registered verbs come in two stages: a factory reads the step's JSON, and the closure it
// returns acts when the step runs. Several closures hold references to a test's locals, so such a
// verb is named only in scenarios run by the test that registered it. The ScenarioFile test calls
// the parser alone and starts no game.
struct RunOutcome : runner_test::ScenarioRunOutcome {
  std::vector<json> OfKind(const std::string& kind) const {
    std::vector<json> out;
    for (auto& r : trace)
      if (r["kind"] == kind) out.push_back(r);
    return out;
  }
};

// The braces fill the base part of RunOutcome with the shared helper's result, so OfKind works on
// that run's trace.
RunOutcome RunScenario(const std::string& scenarioText) {
  return {runner_test::RunScenarioInProcess(scenarioText, "run")};
}

// The frame at which each step began, from the trace's "step" records.
std::vector<int64_t> StepFrames(const RunOutcome& r) {
  std::vector<int64_t> frames;
  for (auto& s : r.OfKind("step")) frames.push_back(s["frame"].get<int64_t>());
  return frames;
}

// A second is 60 frames here: the first wait fills frames 0 to 60 and "frames" adds 3, giving 63.
// The tap, the expect and the zero wait all start and finish on 63, so "until" starts there too
// and holds the run to frame 70.
TEST(ScenarioRun, StepsTakeTheTimeTheySay) {
  // wait is scaled game time, frames counts frames; tap and expect take no frame.
  const RunOutcome r = RunScenario(R"({"steps": [
      {"wait": 1}, {"frames": 3}, {"tap": [5, 5]}, {"expect": {"frame": 63}}, {"wait": 0}, {"until": {"frame": 70}}]})");
  ASSERT_EQ(r.exitCode, app::kExitOk) << r.err;
  // One entry for each of the six steps. A step that took a frame it should not would push every
  // later entry up.
  EXPECT_EQ(StepFrames(r), (std::vector<int64_t>{0, 60, 63, 63, 63, 63}));
  EXPECT_EQ(r.OfKind("end").at(0)["frame"], 70);
}

// {"slowMotion": scale} sets the global time scale, as the game's slow motion does.
void RegisterSlowMotionVerb() {
  // The number is read once in the factory and copied into the closure, because the JSON reference
  // need not live until the step runs.
  app::ScenarioVerbs::Register("slowMotion", [](const json& v, const json&, std::string&) -> app::StepRun {
    const float scale = v.get<float>();
    return [scale](app::RunContext&, std::string&) {
      engine::Time::timeScale = scale;
      return app::StepStatus::Done;
    };
  });
}

// At half speed one second of game time lasts two real seconds, so the wait ends at frame 120
// instead of 60. The slowMotion step itself takes no frame, otherwise the exact frame check would
// miss.
TEST(ScenarioRun, WaitFollowsTheTimeScale) {
  RegisterSlowMotionVerb();
  const RunOutcome r = RunScenario(R"({"steps": [{"slowMotion": 0.5}, {"wait": 1}, {"expect": {"frame": 120}}]})");
  EXPECT_EQ(r.exitCode, app::kExitOk) << r.err;
}

TEST(ScenarioRun, UntilTimesOutInUnscaledTime) {
  // A timeout must not stretch with slow motion: 1 s is 60 frames even at a time scale of 0.1.
  RegisterSlowMotionVerb();
  // The awaited log line is never written, so only the timeout can end this step. Counted in
  // scaled time it would last 600 frames.
  const RunOutcome r = RunScenario(R"({"steps": [{"slowMotion": 0.1}, {"until": {"log": "never"}, "timeout": 1}]})");
  EXPECT_EQ(r.exitCode, app::kExitFailed);
  const auto failed = r.OfKind("failed");
  ASSERT_EQ(failed.size(), 1u);
  // Step indexes count from zero: slowMotion is step 0 and the until is step 1, in the trace and
  // in the error text alike.
  EXPECT_EQ(failed[0]["index"], 1);
  EXPECT_EQ(failed[0]["frame"], 60);
  EXPECT_NE(r.err.find("step 1"), std::string::npos) << r.err;
}

// Steps are checked as a whole before the run starts, so a typing error late in a long scenario
// shows at once and not after minutes of play.
TEST(ScenarioRun, BadStepsFailBeforeTheFirstFrame) {
  struct Case {
    const char* step;
    const char* message;
  };
  // The rows go from the shape of a step (not an object, empty, two verbs) through options and
  // argument types to the conditions inside until and expect. The timeout row fails because wait
  // does not take that option, although until does.
  const std::vector<Case> cases = {
      {R"({"jump": 1})", "unknown verb \"jump\""},
      {R"({})", "an empty step"},
      {R"(3)", "a step is an object"},
      {R"({"wait": 1, "frames": 2})", "two verbs"},
      {R"({"wait": 1, "timeout": 2})", "takes no option \"timeout\""},
      {R"({"wait": -1})", "\"wait\" takes seconds"},
      {R"({"frames": 1.5})", "\"frames\" takes"},
      {R"({"tap": [1]})", "\"tap\" takes [x, y]"},
      {R"({"click": 4})", "\"click\" takes the path"},
      {R"({"until": {"weather": "rain"}})", "unknown condition \"weather\""},
      {R"({"until": {}})", "non-empty object"},
      {R"({"until": {"frame": 3}, "timeout": 0})", "\"timeout\" takes"},
      {R"({"expect": {"state": 2}})", "\"state\" takes"},
      {R"({"pause": false})", "\"pause\" takes true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    // The bad step stands second, behind a valid one. Its error must therefore name step 1, and a
    // runner that checked steps only on reaching them would already have traced step 0.
    const RunOutcome r = RunScenario(std::string(R"({"steps": [{"frames": 1}, )") + c.step + "]}");
    EXPECT_EQ(r.exitCode, app::kExitFailed);
    EXPECT_NE(r.err.find("step 1"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(r.OfKind("step").empty()) << "no step may start";
  }
}

TEST(ScenarioRun, ConditionsReadTheTraceAndTheLog) {
  // A verb standing in for the game: it logs, changes the run state and raises a channel.
  static engine::Channel<int> onSomething{"TestFeature", "OnSomething"};
  onSomething.Clear();
  onSomething.Subscribe([](int) {});
  app::ScenarioVerbs::Register("fakeGame", [](const json&, const json&, std::string&) -> app::StepRun {
    return [](app::RunContext&, std::string&) {
      engine::Log::Info("LEVEL: Level spawned");
      engine::Trace::Emit("state", engine::OrderedJson{{"state", "Running"}});
      onSomething.Raise(7);
      return app::StepStatus::Done;
    };
  });
  // Runs before fakeGame has emitted a state. The condition must fail with its own explanation
  // instead of comparing against nothing.
  const RunOutcome before = RunScenario(R"({"steps": [{"expect": {"state": "Running"}}]})");
  EXPECT_EQ(before.exitCode, app::kExitFailed);
  EXPECT_NE(before.err.find("no run state has been traced yet"), std::string::npos) << before.err;

  // The verb acts on frame 2 and the until sees the state, the log line and the channel in that
  // same frame, so the last expect still finds frame 2. The log condition matches part of a
  // message, and a channel is named as hub, dot, channel.
  const RunOutcome r = RunScenario(R"({"steps": [{"frames": 2}, {"fakeGame": true},
      {"until": {"state": "Running", "log": "Level spawned", "channel": "TestFeature.OnSomething"}, "timeout": 1},
      {"expect": {"frame": 2}}]})");
  EXPECT_EQ(r.exitCode, app::kExitOk) << r.err;
  // The game logs of its own too (the SDK starters and the ad network on the first frame); the verb's line is there.
  std::vector<json> logs;
  for (auto& l : r.OfKind("log"))
    if (l["message"] == "LEVEL: Level spawned") logs.push_back(l);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0]["level"], "info");
  std::vector<json> ours;
  // The game raises channels of its own during the run, so only the test's hub is counted.
  for (auto& c : r.OfKind("channel"))
    if (c["hub"] == "TestFeature") ours.push_back(c);
  ASSERT_EQ(ours.size(), 1u);
  EXPECT_EQ(ours[0]["channel"], "OnSomething");
  // The arguments of a raise are traced as an array, even when there is just one.
  EXPECT_EQ(ours[0]["args"], json::array({7}));
  onSomething.Clear();
}

TEST(ScenarioRun, RegisteredConditionIsUsable) {
  int counter = 0;
  app::ScenarioVerbs::Register("bump", [&counter](const json&, const json&, std::string&) -> app::StepRun {
    return [&counter](app::RunContext&, std::string&) {
      ++counter;
      return app::StepStatus::Done;
    };
  });
  // A condition factory refuses a bad value by setting the error and returning an empty check. A
  // good value gives a check that reports whether the condition holds now.
  app::ScenarioConditions::Register("counter", [&counter](const json& v, std::string& error) -> app::ConditionCheck {
    if (!v.is_number_integer()) {
      error = "\"counter\" takes an integer";
      return {};
    }
    const int want = v.get<int>();
    // The wanted number is captured by value because it is a local of the factory, while the
    // counter is captured by reference so that each check sees the bumps made since.
    return [&counter, want](app::RunContext&, std::string& detail) {
      // The detail is set before the result is known, so a failing expect can say what the value
      // was.
      detail = "counter is " + std::to_string(counter);
      return counter >= want;
    };
  });
  const RunOutcome ok = RunScenario(R"({"steps": [{"bump": 1}, {"bump": 1}, {"expect": {"counter": 2}}]})");
  EXPECT_EQ(ok.exitCode, app::kExitOk) << ok.err;
  // No bump runs here, so the counter still stands at 2 from the run before; 2 is below 5, and the
  // detail must reach the error text.
  const RunOutcome bad = RunScenario(R"({"steps": [{"expect": {"counter": 5}}]})");
  EXPECT_EQ(bad.exitCode, app::kExitFailed);
  EXPECT_NE(bad.err.find("counter is 2"), std::string::npos) << bad.err;
}

TEST(ScenarioRun, ClickGoesThroughTheUiPathRegistry) {
  // The UI system installs the clicker; here a stand-in records what it was asked to click.
  std::vector<std::string> clicked;
  engine::UiPathRegistry::SetClicker([&clicked](engine::SceneObject& element, std::string& error) {
    if (element.name() == "Locked") {
      error = "not interactable";
      return false;
    }
    clicked.push_back(element.name());
    return true;
  });
  // The elements are created from within a step because the scene is reached through the run's
  // context.
  app::ScenarioVerbs::Register("buildScreen", [](const json&, const json&, std::string&) -> app::StepRun {
    return [](app::RunContext& ctx, std::string&) {
      engine::UiPathRegistry::Register("lobbyView.StartButton", ctx.scene().CreateObject("StartButton"));
      engine::UiPathRegistry::Register("lobbyView.LockedButton", ctx.scene().CreateObject("Locked"));
      engine::SceneObject* gone = ctx.scene().CreateObject("Gone");
      engine::UiPathRegistry::Register("lobbyView.GoneButton", gone);
      // The path stays registered after its object is destroyed. A click on it must report a
      // destroyed element, which is a different failure from a path that was never registered.
      ctx.scene().Destroy(gone);
      return app::StepStatus::Done;
    };
  });
  struct Case {
    const char* path;
    int exitCode;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"lobbyView.StartButton", app::kExitOk, ""},
      {"lobbyView.LockedButton", app::kExitFailed, "not interactable"},
      {"lobbyView.GoneButton", app::kExitFailed, "destroyed"},
      {"lobbyView.Nothing", app::kExitFailed, "no UI element is registered under 'lobbyView.Nothing'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const RunOutcome r =
        RunScenario(std::string(R"({"steps": [{"buildScreen": true}, {"frames": 1}, {"click": ")") + c.path + "\"}]}");
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // Four runs leave one entry: the locked button returns before it is recorded, and the destroyed
  // and unknown paths give no element to click.
  EXPECT_EQ(clicked, std::vector<std::string>{"StartButton"});
  // The installed clicker refers to the local vector, so it must be removed before that goes out
  // of scope.
  engine::UiPathRegistry::SetClicker(nullptr);
}

// The verb subscribes from inside the run and the handlers append to one list, so the order of the
// notifications is checked along with their number.
TEST(ScenarioRun, PauseResumeAndQuitReachThePlatform) {
  std::vector<std::string> events;
  app::ScenarioVerbs::Register("listen", [&events](const json&, const json&, std::string&) -> app::StepRun {
    return [&events](app::RunContext&, std::string&) {
      engine::Platform::OnApplicationPause.Subscribe([&events](bool p) { events.push_back(p ? "pause" : "resume"); });
      engine::Platform::OnApplicationQuit.Subscribe([&events] { events.push_back("quit"); });
      return app::StepStatus::Done;
    };
  });
  // quit ends the run: the frames after it never run, and the quit goes out once.
  const RunOutcome r = RunScenario(
      R"({"steps": [{"listen": true}, {"pause": true}, {"frames": 2}, {"resume": true}, {"quit": true}, {"frames": 50}]})");
  EXPECT_EQ(r.exitCode, app::kExitOk) << r.err;
  EXPECT_EQ(events, (std::vector<std::string>{"pause", "resume", "quit"}));
  // Only the two frames between pause and resume count, which also shows that frames go on while
  // the game is paused. Running the last step would have given 52.
  EXPECT_EQ(r.OfKind("end").at(0)["frame"], 2);

  // Without a quit step the runner quits at the end, as a player closing the app.
  events.clear();
  // The listen step subscribes again for this run. A handler left over from the first run would
  // add a second quit to the list.
  const RunOutcome r2 = RunScenario(R"({"steps": [{"listen": true}, {"frames": 1}]})");
  EXPECT_EQ(r2.exitCode, app::kExitOk) << r2.err;
  EXPECT_EQ(events, std::vector<std::string>{"quit"});
}

TEST(ScenarioRun, LocalClockStartsAtTheScenarioTimeAndFollowsTheGame) {
  std::vector<int64_t> seen;
  app::ScenarioVerbs::Register("readClock", [&seen](const json&, const json&, std::string&) -> app::StepRun {
    return [&seen](app::RunContext&, std::string&) {
      seen.push_back(engine::Platform::LocalNowTicks());
      return app::StepStatus::Done;
    };
  });
  const RunOutcome r =
      RunScenario(R"({"clock": "2027-03-01T08:30:00", "steps": [{"readClock": 1}, {"frames": 60}, {"readClock": 1}]})");
  ASSERT_EQ(r.exitCode, app::kExitOk) << r.err;
  ASSERT_EQ(seen.size(), 2u);
  // Exact equality: no game time may pass before the first step reads the clock.
  EXPECT_EQ(seen[0], *app::ParseClock("2027-03-01T08:30:00"));
  // Sixty frames at normal speed move the local clock by exactly one second.
  EXPECT_EQ(seen[1] - seen[0], engine::Platform::kTicksPerSecond);
  // 2027-03-01 is day 740040 after 0001-01-01.
  EXPECT_EQ(seen[0], (740040LL * 86400 + 8 * 3600 + 30 * 60) * engine::Platform::kTicksPerSecond);
}

// Each refusal must return false and leave a text that leads to the place: line and column for
// malformed JSON, the key or field path for a wrong value.
TEST(ScenarioFile, StructureErrorsNameTheFile) {
  struct Case {
    const char* text;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"", "f.json:1:1: malformed JSON"},
      {"{\n\"steps\": [,]}", "f.json:2:11: malformed JSON"},
      {"{\"record\": 3}", "\"record\" must be an object"},
      {"{\"settings\": {\"EnemySettings\": 5}}", "\"settings\".\"EnemySettings\""},
      {"{\"steps\": 1}", "\"steps\" must be an array"},
      {"{\"step\": []}", "unknown key \"step\""},
      {"{\"clock\": \"2026-13-01T00:00:00\"}", "\"clock\" must be a local time"},
      {"{\"clock\": 5}", "\"clock\" must be a local time"},
      // Hostile numbers, depth and size: refused with the place, never thrown.
      {"{\"steps\": [{\"wait\": 1e400}]}", "f.json:1:21: malformed JSON: field 'steps[0].wait': number overflow"},
      {"{\"record\": {\"completeLevelsCount\": -1e400}}", "field 'record.completeLevelsCount'"},
      {"{\"steps\": [{\"wait\": 1}, {\"tap\": [1e400, 0]}]}", "field 'steps[1].tap[0]'"},
  };
  // The first bracket is at column 9, so column 72 is the 64th. The outer object and 63 arrays
  // make 64 levels, and the next one is refused.
  const std::string deep = "{\"ads\": " + std::string(60000, '[') + std::string(60000, ']') + "}";
  // 5 MiB is 5242880 characters; the 17 before and 2 after them make the 5242899 bytes named in
  // the error. The limit is 4 MiB.
  const std::string huge = "{\"description\": \"" + std::string(5u * 1024u * 1024u, 'x') + "\"}";
  for (const auto& [text, message] :
       {std::pair{deep, "f.json:1:72: malformed JSON: arrays and objects nest deeper"},
        std::pair{huge, "f.json: malformed JSON: is 5242899 bytes, more than the 4194304"}}) {
    app::Scenario s;
    std::string error;
    EXPECT_FALSE(app::ParseScenario(text, "f.json", s, error));
    // The output is cut so that a failure cannot flood the log if the error quotes its input.
    EXPECT_NE(error.find(message), std::string::npos) << error.substr(0, 200);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    app::Scenario s;
    std::string error;
    EXPECT_FALSE(app::ParseScenario(c.text, "f.json", s, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // A valid file must still pass, or a parser that refused everything would satisfy the rows
  // above.
  app::Scenario s;
  std::string error;
  ASSERT_TRUE(app::ParseScenario(R"({"description": "x", "record": {"money": 5}, "settings": {"EnemySettings":
      {"speed": 2}}, "ads": {"rewarded": "fail"}, "steps": [{"wait": 1}]})",
                                 "f.json", s, error))
      << error;
  EXPECT_EQ(s.record["money"], 5);
  EXPECT_EQ(s.settings["EnemySettings"]["speed"], 2);
  EXPECT_EQ(s.steps.size(), 1u);
}

}  // namespace
