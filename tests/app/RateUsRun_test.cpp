// The rate-us prompt through the real game, played headless: first shown at the end of a level
// once enough levels are won (after a win or a Retry), at most three times, 24 hours apart by the
// local clock (moved by the scenario, forward and back), later only after a win with five minutes
// of level time in the run; OK ends it for good and opens the store page only with five stars.
#include <sstream>

#include "app/HeadlessRunner.h"
#include "app/ScenarioConditions.h"
#include "engine/core/Scene.h"
#include "game/core/UIFeature.h"
#include "game/services/RateUsViewRefs.h"
#include "tests/app/RunnerTestSupport.h"

namespace {

using json = nlohmann::ordered_json;
using runner_test::Lines;
using runner_test::ReadFile;
using runner_test::ScratchDir;
using runner_test::WriteFile;
namespace fs = std::filesystem;

// {"rateUs": {"shown": bool, "ok": bool}}: the prompt is (not) shown; its OK button can (not) be pressed.
void RegisterRateUsCondition() {
  app::ScenarioConditions::Register("rateUs", [](const nlohmann::json& v, std::string& error) -> app::ConditionCheck {
    if (!v.is_object()) {
      error = "\"rateUs\" takes {\"shown\": bool, \"ok\": bool}";
      return {};
    }
    const nlohmann::json want = v;
    return [want](app::RunContext& ctx, std::string& detail) {
      UIFeature* ui = ctx.scene().Find<UIFeature>();
      RateUsViewRefs* view = ui ? ui->rateUsView.get() : nullptr;
      if (!view || !view->View || !view->BtnOk) {
        detail = "there is no rate-us prompt";
        return false;
      }
      const bool shown = view->View->IsShown();
      const bool ok = view->BtnOk->interactable;
      detail = std::string("the prompt is ") + (shown ? "shown" : "hidden") + ", OK " + (ok ? "enabled" : "disabled");
      if (want.contains("shown") && want["shown"].get<bool>() != shown) return false;
      if (want.contains("ok") && want["ok"].get<bool>() != ok) return false;
      return true;
    };
  });
}

struct GameRun {
  int exitCode = -1;
  std::string err;
  std::vector<json> trace;
  fs::path dir;

  std::vector<json> OfKind(const std::string& kind) const {
    std::vector<json> out;
    for (auto& r : trace)
      if (r["kind"] == kind) out.push_back(r);
    return out;
  }
  std::vector<json> Events(const std::string& name) const {
    std::vector<json> out;
    for (auto& r : OfKind("analytics"))
      if (r["event"] == name) out.push_back(r);
    return out;
  }
  json Saved() const { return OfKind("save").back()["record"]; }
  // The frame at which step i began.
  int64_t StepFrame(size_t i) const {
    for (auto& s : OfKind("step"))
      if (s["index"] == i) return s["frame"].get<int64_t>();
    return -1;
  }
};

GameRun Play(const std::string& name, const std::string& scenario) {
  RegisterRateUsCondition();
  GameRun r;
  r.dir = ScratchDir(name);
  WriteFile(r.dir / "s.json", scenario);
  app::Options o;
  o.headless = true;
  o.scenarioFile = (r.dir / "s.json").string();
  o.traceFile = (r.dir / "trace.jsonl").string();
  o.dataDir = (r.dir / "data").string();
  o.consoleLogOff = true;
  std::ostringstream out, err;
  r.exitCode = app::RunHeadless(o, out, err);
  r.err = err.str();
  for (const std::string& line : Lines(ReadFile(o.traceFile))) r.trace.push_back(json::parse(line));
  return r;
}

constexpr const char* kWinAndNext = R"({"autoplay": true, "levels": 1})";

TEST(RateUsRun, ThreeShowingsADayApartWithTheClockMovedBothWaysThenRatedSilently) {
  // Enemies that never walk: a level can be held running as long as wanted, and the bot still wins it.
  const std::string win = kWinAndNext;
  const GameRun r = Play(
      "three",
      R"({"ads": {"interstitial": "nofill"}, "record": {"dataVersion": 1, "completeLevelsCount": 5, "ActiveArrowSkills": [1, 2, 3, 4, 5, 6, 7]},
      "settings": {"RateUsSettings": {"RateUsStartMinShowLevel": 5}, "EnemySettings": {"MoveSpeed": 0}},
      "steps": [)" +
          win + R"(,
        {"expect": {"rateUs": {"shown": true, "ok": false}}},
        {"click": "rateUsView.BtnClose"}, {"frames": 1},
        {"expect": {"rateUs": {"shown": false}}},
        )" +
          win + R"(,
        {"expect": {"rateUs": {"shown": false}}},
        {"clock": 25},
        )" +
          win + R"(,
        {"expect": {"rateUs": {"shown": false}}},
        {"wait": 1.5}, {"click": "completeView.NoThanksButton"}, {"wait": 3},
        {"click": "rewardArrowView.BtnNo"}, {"frames": 1}, {"click": "lobbyView.StartButton"},
        {"wait": 240},
        )" +
          win + R"(,
        {"expect": {"rateUs": {"shown": true, "ok": false}}},
        {"click": "rateUsView.BtnClose"}, {"frames": 1},
        {"clock": -48},
        )" +
          win + R"(,
        {"expect": {"rateUs": {"shown": false}}},
        {"clock": 72},
        )" +
          win + R"(,
        {"expect": {"rateUs": {"shown": true}}},
        {"click": "rateUsView.BtnClose"}, {"frames": 1},
        {"clock": 25},
        )" +
          win + R"(,
        {"expect": {"rateUs": {"shown": false}}},
        {"quit": true}]})");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Level 6 won (five won before it): shown at once. The next win, the same day: not shown. A
  // day later but under five minutes of level time in this run: not shown. After the long level:
  // shown. The clock set back two days: hidden. A day past the last answer again: shown. The
  // fourth eligible moment marks the game rated without showing anything.
  const auto rated = r.Events("rate_us");
  ASSERT_EQ(rated.size(), 3u);
  EXPECT_EQ(rated[0]["params"], (json{{"show_reason", "new_player"}, {"rate_result", 0}}));
  EXPECT_EQ(rated[1]["params"], (json{{"show_reason", "repeat_show"}, {"rate_result", 0}}));
  EXPECT_EQ(rated[2]["params"], (json{{"show_reason", "repeat_show"}, {"rate_result", 0}}));
  const json saved = r.Saved();
  EXPECT_EQ(saved["RateUsShowCount"], 3);
  EXPECT_EQ(saved["IsGameRated"], true);
  // Queued with the level events: each answer is sent just before the next level start.
  const auto analytics = r.OfKind("analytics");
  for (size_t i = 0; i + 1 < analytics.size(); ++i)
    if (analytics[i]["event"] == "rate_us") {
      EXPECT_EQ(analytics[i + 1]["event"], "level_start");
    }
  EXPECT_GT(rated[0]["frame"].get<int64_t>(), r.StepFrame(2)) << "not sent at the close";
}

TEST(RateUsRun, OkNeedsAStarEndsThePromptForGoodAndOnlyFiveStarsOpenTheStorePage) {
  struct Case {
    int stars;
    bool opens;
  };
  for (const Case c : {Case{3, false}, Case{5, true}}) {
    SCOPED_TRACE("stars " + std::to_string(c.stars));
    const std::string star = std::to_string(c.stars - 1);
    const GameRun r = Play(
        "ok" + std::to_string(c.stars),
        std::string(
            R"({"ads": {"interstitial": "nofill"}, "record": {"dataVersion": 1, "completeLevelsCount": 5, "ActiveArrowSkills": [1, 2, 3, 4, 5, 6, 7]},
        "settings": {"RateUsSettings": {"RateUsStartMinShowLevel": 5,
                                        "StorePageUrl": "https://store.invalid/STOREPAGE-c91d"},
                     "EnemySettings": {"MoveSpeed": 0}},
        "steps": [)") +
            kWinAndNext + R"(,
          {"expect": {"rateUs": {"shown": true, "ok": false}}},
          {"click": "rateUsView.BtnStars[)" +
            star +
            R"(]"}, {"frames": 1},
          {"expect": {"rateUs": {"shown": true, "ok": true}}},
          {"click": "rateUsView.BtnOk"}, {"frames": 1},
          {"pause": true}, {"resume": true},
          {"clock": 48},
          {"wait": 1.5}, {"click": "completeView.NoThanksButton"}, {"wait": 3}, {"click": "lobbyView.StartButton"},
          {"wait": 310},
          )" +
            kWinAndNext + R"(,
          {"expect": {"rateUs": {"shown": false}}},
          {"quit": true}]})");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto rated = r.Events("rate_us");
    ASSERT_EQ(rated.size(), 1u) << "never shown again after OK, a day and five minutes of play later";
    EXPECT_EQ(rated[0]["params"], (json{{"show_reason", "new_player"}, {"rate_result", c.stars}}));
    EXPECT_EQ(rated[0]["frame"], r.StepFrame(7)) << "the queue goes out when the app pauses";
    EXPECT_EQ(r.Saved()["IsGameRated"], true);
    const auto opened = r.OfKind("open_url");
    if (c.opens) {
      ASSERT_EQ(opened.size(), 1u);
      EXPECT_EQ(opened[0]["scheme"], "https");
      EXPECT_EQ(opened[0]["opened"], false) << "headless, nothing is opened";
    } else {
      EXPECT_TRUE(opened.empty());
    }
    for (const fs::path& f : {r.dir / "trace.jsonl", r.dir / "data" / "quiver.log", r.dir / "data" / "analytics.jsonl"})
      EXPECT_EQ(ReadFile(f).find("STOREPAGE-c91d"), std::string::npos) << f;
  }
}

TEST(RateUsRun, TheFirstPromptMayFollowARetryOnceEnoughLevelsAreWon) {
  // Three levels to win first: the third win (two before it) is too early; the fourth level,
  // lost and retried, shows the prompt.
  const GameRun r = Play(
      "retry",
      std::string(
          R"({"ads": {"interstitial": "nofill"}, "record": {"dataVersion": 1, "completeLevelsCount": 2, "ActiveArrowSkills": [1, 2, 3, 4, 5, 6, 7]},
      "settings": {"RateUsSettings": {"RateUsStartMinShowLevel": 3}},
      "steps": [{"show_tutor": false}, )") +
          kWinAndNext + R"(,
        {"expect": {"rateUs": {"shown": false}}},
        {"wait": 1.5}, {"click": "completeView.NoThanksButton"}, {"wait": 3}, {"click": "lobbyView.StartButton"},
        {"until": {"state": "LevelFailed"}, "timeout": 180},
        {"expect": {"rateUs": {"shown": false}}},
        {"wait": 1.5}, {"click": "failView.retryButton"}, {"frames": 1},
        {"expect": {"rateUs": {"shown": true, "ok": false}}},
        {"click": "rateUsView.BtnClose"}, {"frames": 1},
        {"quit": true}]})");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto rated = r.Events("rate_us");
  ASSERT_EQ(rated.size(), 1u);
  EXPECT_EQ(rated[0]["params"], (json{{"show_reason", "new_player"}, {"rate_result", 0}}));
  EXPECT_EQ(r.Saved()["RateUsShowCount"], 1);
  EXPECT_EQ(r.Saved()["IsGameRated"], false);
}

}  // namespace
