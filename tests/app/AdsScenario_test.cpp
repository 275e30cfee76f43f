// Ads through the real game, headless: interstitial pacing (35 s, two wins) on Retry and Next,
// the pacing restarted by a rewarded ad, load retries with back-off, a display failure, a
// rewarded ad closed early, the revive, duplicate interstitial closes, and the build's secrets
// kept out of the log and the trace. The local ad network is scripted by the scenarios' "ads".
#include <cmath>
#include <fstream>
#include <map>

#include "app/GameSession.h"
#include "app/HeadlessRunner.h"
#include "app/Scenario.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/services/LocalAdNetwork.h"
#include "engine/ui/UICanvasGroup.h"
#include "engine/ui/UISystem.h"
#include "game/core/AdsFeature.h"
#include "game/core/BossFeature.h"
#include "game/core/BowFeature.h"
#include "game/core/EnemyFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/ShopFeature.h"
#include "game/core/UIFeature.h"
#include "game/services/AppEvents.h"
#include "game/services/RewardedButtonRefs.h"
#include "game/weapon/ArrowSelectButtonRefs.h"
#include "tests/app/RunnerTestSupport.h"

namespace {

using runner_test::Lines;
using runner_test::ReadFile;
using runner_test::RunScenarioInProcess;
using runner_test::ScenarioRunOutcome;
using json = nlohmann::json;

// Queries over the parsed trace of one finished run. Each list keeps the order of the trace, so
// index 0 in the tests is the first such record of the run.
struct AdRun : ScenarioRunOutcome {
  // An empty format matches every ad record of the event. With a format given, a record that
  // carries none is left out, because its missing field reads as an empty string.
  std::vector<json> Ads(const std::string& event, const std::string& format = "") const {
    std::vector<json> out;
    for (auto& r : trace)
      if (r["kind"] == "ad" && r["event"] == event && (format.empty() || r.value("format", "") == format))
        out.push_back(r);
    return out;
  }
  // Analytics events are traced as ad records too, under the event "analytics", and are told apart
  // by their name.
  std::vector<json> Events(const std::string& name) const {
    std::vector<json> out;
    for (auto& r : Ads("analytics"))
      if (r["name"] == name) out.push_back(r);
    return out;
  }
  std::vector<json> Channel(const std::string& hub, const std::string& channel) const {
    std::vector<json> out;
    for (auto& r : trace)
      if (r["kind"] == "channel" && r["hub"] == hub && r["channel"] == channel) out.push_back(r);
    return out;
  }
  // Matches any part of a message, so a test can leave out what comes before or after the text it
  // looks for.
  bool Logged(const std::string& text) const {
    for (auto& r : trace)
      if (r["kind"] == "log" && r["message"].get<std::string>().find(text) != std::string::npos) return true;
    return false;
  }
  // Stays a JSON null when the run saved nothing; a field read from it is then null too, and
  // comparing that with a number fails the expectation.
  json LastSave() const {
    json last;
    for (auto& r : trace)
      if (r["kind"] == "save") last = r["record"];
    return last;
  }
};

// `dev`: with the developer aids, whose panel has the ad network's debugger button.
AdRun RunAds(const std::string& scenarioText, bool dev = false) {
  // AdRun adds only queries and no data, so assigning the base part fills the whole object.
  AdRun r;
  static_cast<ScenarioRunOutcome&>(r) = RunScenarioInProcess(scenarioText, "ads", dev);
  return r;
}

double T(const json& r) {
  return r["t"].get<double>();
}

// Start the level, lose it (the enemies reach the idle player), as a step list.
const char* kStartAndLose = R"(
  {"until": {"channel": "LevelFeature.OnLevelSpawn"}, "timeout": 10}, {"wait": 1},
  {"click": "lobbyView.StartButton"}, {"until": {"state": "LevelFailed"}, "timeout": 90}, {"wait": 2.5})";
// The same after a retry or restart: the next level is being built.
const char* kAgainAndLose = R"(
  {"until": {"state": "Lobby"}, "timeout": 5}, {"wait": 2},
  {"click": "lobbyView.StartButton"}, {"until": {"state": "LevelFailed"}, "timeout": 90}, {"wait": 2.5})";

// Two runs take the conditions apart: the first has waited long enough but has one win, the second
// has its wins but asks too early, and then asks again when both conditions hold.
TEST(AdsScenario, InterstitialsWaitForTwoWinsAndThirtyFiveSecondsThenShowOnRetryAndNext) {
  // One win only: a retry long after the start asks for nothing, and no event is sent.
  const AdRun one =
      RunAds(std::string(R"({"record": {"dataVersion": 1.0, "completeLevelsCount": 1}, "steps": [{"wait": 36},)") +
             kStartAndLose + R"(, {"click": "failView.retryButton"}, {"wait": 1}]})");
  ASSERT_EQ(one.exitCode, app::kExitOk) << one.err;
  // The size is asserted before any element is read: a failed ASSERT leaves the test, so the index
  // below can't run past the end. The other tests do the same.
  ASSERT_EQ(one.Ads("refused").size(), 1u);
  EXPECT_EQ(one.Ads("refused")[0]["wins"], 1);
  EXPECT_EQ(one.Ads("refused")[0]["placement"], "retry_level");
  // A refusal stops before the ad network and before analytics, so neither a request nor an
  // "available" event may appear.
  EXPECT_TRUE(one.Ads("request", "interstitial").empty());
  EXPECT_TRUE(one.Events("video_ads_available").empty());

  // Two wins: the retry comes within 35 s of the start and is refused (and holds nothing back);
  // the next level is won after 35 s and its Next shows one.
  const AdRun r =
      RunAds(std::string(R"({"record": {"dataVersion": 1.0, "completeLevelsCount": 2}, "steps": [)") + kStartAndLose +
             R"(, {"click": "failView.retryButton"}, {"until": {"state": "Lobby"}, "timeout": 5}, {"wait": 2},
      {"autoplay": true, "levels": 1}, {"expect": {"state": "LevelComplete"}}, {"wait": 1.5},
      {"click": "completeView.NoThanksButton"}, {"wait": 8}]})");
  ASSERT_EQ(r.exitCode, app::kExitOk) << r.err;
  const auto refused = r.Ads("refused");
  const auto requests = r.Ads("request", "interstitial");
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0]["placement"], "retry_level");
  EXPECT_EQ(refused[0]["wins"], 2);
  EXPECT_LT(T(refused[0]), 35.0);
  // A refusal at 20 s, for instance, has to report 15 s left. The tolerance of 0.05 s allows for
  // the time being counted in frames.
  EXPECT_NEAR(refused[0]["wait"].get<double>(), 35.0 - T(refused[0]), 0.05) << "the wait runs from the start";
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["placement"], "next_level");
  // The record starts with two wins and the autoplayed level makes three, so the level number sent
  // is 4.
  EXPECT_EQ(requests[0]["level"], 4) << "after the win: the next level's number";
  // The waits in the steps are short; it is the autoplayed level that carries the run past the
  // limit.
  EXPECT_GT(T(requests[0]), 35.0);
  EXPECT_EQ(requests[0]["ready"], true);

  // The shown interstitial: AdsShow, "available" then "started", the ad, "watch" on its close.
  ASSERT_EQ(r.Ads("show", "interstitial").size(), 1u);
  ASSERT_EQ(r.Ads("hidden", "interstitial").size(), 1u);
  const auto available = r.Events("video_ads_available");
  const auto started = r.Events("video_ads_started");
  const auto watch = r.Events("video_ads_watch");
  ASSERT_EQ(available.size(), 1u);
  ASSERT_EQ(started.size(), 1u);
  ASSERT_EQ(watch.size(), 1u);
  // The raw trace text is searched because the parsed JSON objects keep their keys sorted, which
  // would hide the order in which the parameters were written.
  EXPECT_NE(r.traceText.find(
                R"("params":{"ad_type":"interstitial","placement":"next_level","result":"success","connection":true})"),
            std::string::npos)
      << "parameters in their order";
  EXPECT_EQ(started[0]["params"]["result"], "start");
  EXPECT_EQ(watch[0]["params"]["result"], "watched");
  // One ad means exactly one raise of each channel, so nothing that listens for the show or the
  // close reacts twice.
  EXPECT_EQ(r.Channel("AppEvents", "AdsShow").size(), 1u);
  EXPECT_EQ(r.Channel("AppEvents", "AdsHidden").size(), 1u);
  EXPECT_TRUE(r.Logged("Interstitial displayed"));
  EXPECT_TRUE(r.Logged("Interstitial dismissed"));
}

// Four recorded wins and a first wait of 40 s meet both conditions in advance. If the retry is
// refused all the same, the rewarded ad must be the cause.
TEST(AdsScenario, RewardedAdRestartsThePacingAndRevivesTheRunWhichGoesOn) {
  const AdRun r = RunAds(
      std::string(
          R"({"record": {"dataVersion": 1.0, "completeLevelsCount": 4}, "steps": [{"show_tutor": false}, {"wait": 40},)") +
      kStartAndLose +
      R"(, {"click": "failView.ReviveButton"},
      {"until": {"state": "Running"}, "timeout": 20}, {"wait": 2},
      {"click": "playView.RestartButton"},)" +
      kAgainAndLose + R"(, {"click": "failView.retryButton"}, {"wait": 1}]})");
  ASSERT_EQ(r.exitCode, app::kExitOk) << r.err;
  // The revive: a rewarded ad watched to its reward, then the stage's enemies are removed and
  // the run resumes.
  const auto rewarded = r.Ads("request", "rewarded");
  ASSERT_EQ(rewarded.size(), 1u);
  EXPECT_EQ(rewarded[0]["placement"], "revive");
  // Four levels are complete, so the one being played is the fifth.
  EXPECT_EQ(rewarded[0]["level"], 5);
  ASSERT_EQ(r.Ads("reward", "rewarded").size(), 1u);
  const auto results = r.Ads("result", "rewarded");
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]["result"], "watched");
  const auto received = r.Channel("AppEvents", "ReceivedReward");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0]["args"], json::array({true, "revive"}));
  const auto kill = r.Channel("EnemyFeature", "OnKillEnemiesOnStage");
  ASSERT_EQ(kill.size(), 1u);
  // The enemies are removed in the very frame the reward arrives, with no delay between the two
  // channels.
  EXPECT_EQ(kill[0]["frame"], received[0]["frame"]);
  EXPECT_TRUE(r.Logged("Rewarded ad received reward"));
  // Amount and label follow each other without a space in the logged message, and the expected
  // text has to match that.
  EXPECT_TRUE(r.Logged("Reward amount = 1Reward Label = arrows"));
  EXPECT_TRUE(r.Logged("OnRewarded Tallium_VideoAdsWatch ad watched"));
  // The run goes on: back to Running in that frame, and the player walks on from the cleared stop.
  bool running = false, moved = false;
  // Records before the reward are skipped, since the run was already in Running before it was
  // lost. A move counts only once the state has come back, so the order of the two is checked as
  // well.
  for (auto& x : r.trace) {
    if (x["frame"] < received[0]["frame"]) continue;
    if (x["kind"] == "state" && x["state"] == "Running") running = true;
    if (running && x["kind"] == "channel" && x["hub"] == "PlayerFeature" && x["channel"] == "OnMove") moved = true;
  }
  EXPECT_TRUE(running);
  EXPECT_TRUE(moved) << "the player stays at a stop whose enemies are gone";
  // The retry after the restart comes less than 35 s after the rewarded ad closed: refused, with
  // the wait counted from that close.
  const auto hidden = r.Ads("hidden", "rewarded");
  ASSERT_EQ(hidden.size(), 1u);
  const auto refused = r.Ads("refused");
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_GT(T(refused[0]), 40.0) << "long after the start: only the rewarded ad holds it back";
  // With the rewarded ad closed at 60 s and the retry at 80 s, for example, 20 s have passed and
  // 15 s must be left.
  EXPECT_NEAR(refused[0]["wait"].get<double>(), 35.0 - (T(refused[0]) - T(hidden[0])), 0.05);
  // The revive itself adds one to this count, so a zero at the end shows that the restart cleared
  // it.
  EXPECT_EQ(r.LastSave()["ContinueCount"], 0) << "a new start after the revive counts afresh";
}

// The three scripted shows are used up one per click on the revive button: a display failure, an
// early close, then an ad watched to the end. The state is checked after each of the first two,
// which must leave the level lost.
TEST(AdsScenario, FailedDisplayAndEarlyCloseGiveNoRewardAndTheReviveWorksAfterwards) {
  const AdRun r = RunAds(std::string(R"({"ads": {"rewarded": {"show": [{"fail": "AdDisplayFailed"}, "close", "watch"]}},
      "steps": [{"show_tutor": false}, )") +
                         kStartAndLose +
                         R"(, {"click": "failView.ReviveButton"}, {"wait": 3}, {"expect": {"state": "LevelFailed"}},
      {"click": "failView.ReviveButton"}, {"wait": 6}, {"expect": {"state": "LevelFailed"}},
      {"click": "failView.ReviveButton"}, {"until": {"state": "Running"}, "timeout": 20},
      {"autoplay": true, "levels": 1}]})");
  ASSERT_EQ(r.exitCode, app::kExitOk) << r.err;
  // The display failure: logged with its code, a new ad loaded at once, no result, no AdsHidden.
  const auto failed = r.Ads("display_failed", "rewarded");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0]["error"], "AdDisplayFailed");
  EXPECT_TRUE(r.Logged("Rewarded ad failed to display with error code: AdDisplayFailed"));
  // Loads happen at other times as well, so it is enough that one of them falls in the frame of
  // the failure.
  bool reloaded = false;
  for (auto& l : r.Ads("load", "rewarded")) reloaded = reloaded || l["frame"] == failed[0]["frame"];
  EXPECT_TRUE(reloaded) << "a new ad is asked for at once";
  // Closed early: canceled, not rewarded, the receivers do nothing.
  const auto results = r.Ads("result", "rewarded");
  // Three clicks give two results, because the ad that failed to display has none. Index 0
  // therefore belongs to the second click and index 1 to the third.
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0]["result"], "canceled");
  EXPECT_EQ(results[0]["rewarded"], false);
  EXPECT_EQ(results[1]["result"], "watched");
  const auto received = r.Channel("AppEvents", "ReceivedReward");
  ASSERT_EQ(received.size(), 2u) << "none for the display failure";
  EXPECT_EQ(received[0]["args"], json::array({false, "revive"}));
  EXPECT_TRUE(r.Logged("OnRewarded Tallium_VideoAdsWatch ad canceled"));
  // Only the two ads that really opened report a close.
  EXPECT_EQ(r.Channel("AppEvents", "AdsHidden").size(), 2u);
  const auto watch = r.Events("video_ads_watch");
  ASSERT_EQ(watch.size(), 2u);
  EXPECT_EQ(watch[0]["params"]["result"], "canceled");
  const auto kill = r.Channel("EnemyFeature", "OnKillEnemiesOnStage");
  ASSERT_EQ(kill.size(), 1u);
  // The enemies go with the second received reward, the watched one, and not with the canceled one
  // before it.
  EXPECT_EQ(kill[0]["frame"], received[1]["frame"]);
  // The revived run is played to the end and won; one revive in the record.
  bool won = false;
  for (auto& x : r.trace) won = won || (x["kind"] == "state" && x["state"] == "LevelComplete");
  EXPECT_TRUE(won);
  // This run is not restarted after its revive, so the count stays at one up to the win.
  EXPECT_EQ(r.LastSave()["ContinueCount"], 1);
  EXPECT_EQ(r.LastSave()["completeLevelsCount"], 1);
}

// The script fails seven loads, fills the eighth, fails the ninth and fills the tenth. The delays
// before the first fill add up to 190 s, and with the latency of eight loads that stays below the
// step's timeout of 250 s. The revive then uses up the loaded ad, which brings on the ninth load.
TEST(AdsScenario, FailedLoadsAreRetriedWithGrowingWaitsAndASuccessStartsThemAgain) {
  const AdRun r = RunAds(std::string(R"({"ads": {"rewarded": {"load": ["NoFill", "NoFill", "NetworkError", "NoFill",
      "NoFill", "NoFill", "NoFill", "fill", "NetworkTimeout", "fill"], "latency": 0.5}},
      "steps": [{"show_tutor": false}, {"until": {"log": "Rewarded ad loaded"}, "timeout": 250}, {"wait": 2},)") +
                         kStartAndLose + R"(, {"click": "failView.ReviveButton"},
      {"until": {"state": "Running"}, "timeout": 20}, {"until": {"log": "NetworkTimeout"}, "timeout": 5},
      {"wait": 4}]})");
  ASSERT_EQ(r.exitCode, app::kExitOk) << r.err;
  const auto retries = r.Ads("retry", "rewarded");
  const auto failures = r.Ads("load_failed", "rewarded");
  const auto loads = r.Ads("load", "rewarded");
  // Seven failures before the first fill and one after it, each followed by its own retry.
  ASSERT_EQ(retries.size(), 8u);
  ASSERT_EQ(failures.size(), 8u);
  // The wait doubles with each failure in a row: 2 to the power of the attempt, up to 64. The
  // sixth attempt reaches 64, the seventh stays there instead of going to 128, and the failure
  // after the fill is back at 2.
  const std::vector<double> delays{2, 4, 8, 16, 32, 64, 64, 2};
  for (size_t i = 0; i < delays.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(retries[i]["delay"].get<double>(), delays[i]);
    // Indexes 0 to 6 are attempts 1 to 7; index 7 is attempt 1 again, because the fill in between
    // reset the count.
    EXPECT_EQ(retries[i]["attempt"], i < 7 ? static_cast<int>(i) + 1 : 1);
    // The next load goes out that many seconds of game time after the failure.
    const json* next = nullptr;
    // The loads are in time order, so the first one later than the failure is the retry that
    // belongs to it.
    for (auto& l : loads)
      if (T(l) > T(failures[i])) {
        next = &l;
        break;
      }
    ASSERT_TRUE(next);
    EXPECT_NEAR(T(*next) - T(failures[i]), delays[i], 0.05);
  }
  EXPECT_EQ(failures[2]["error"], "NetworkError");
  EXPECT_TRUE(r.Logged("Rewarded ad failed to load with error code: NoFill"));
  EXPECT_TRUE(r.Logged("Rewarded ad failed to load with error code: NetworkError"));
}

TEST(AdsScenario, ADuplicateInterstitialCloseWithinThreeSecondsIsIgnored) {
  // One close sends three hidden callbacks 2 s apart: the second falls in the 3 s block, the
  // third after it.
  const AdRun r = RunAds(std::string(R"({"record": {"dataVersion": 1.0, "completeLevelsCount": 3},
      "ads": {"interstitial": {"show": {"player": "watch", "closes": 3, "gap": 2}}}, "steps": [{"show_tutor": false}, {"wait": 36},)") +
                         kStartAndLose + R"(, {"click": "failView.retryButton"}, {"wait": 12}]})");
  ASSERT_EQ(r.exitCode, app::kExitOk) << r.err;
  const auto hidden = r.Ads("hidden", "interstitial");
  ASSERT_EQ(hidden.size(), 3u);
  EXPECT_EQ(hidden[1]["duplicate"], true);
  const auto ignored = r.Ads("close_ignored", "interstitial");
  ASSERT_EQ(ignored.size(), 1u);
  // The ignored close must be the second. The third comes only 2 s after it and still counts, so
  // the block runs from the first close and an ignored one doesn't extend it.
  EXPECT_EQ(ignored[0]["frame"], hidden[1]["frame"]);
  EXPECT_EQ(r.Events("video_ads_watch").size(), 2u) << "the first and the one after the block";
  EXPECT_EQ(r.Channel("AppEvents", "AdsHidden").size(), 2u);
}

// The run passes through the places where a key or id could slip into a message: a failed load, a
// filled one, the debugger panel, and a rewarded ad shown and dismissed. The developer aids are on
// because the debugger button belongs to them.
TEST(AdsScenario, NeitherTheSdkKeyNorAnyAdUnitIdReachesTheLogOrTheTrace) {
  // The values to look for come from the settings file itself. If it can't be read, the parse
  // throws and the test fails, instead of passing with nothing to search for.
  std::ifstream in(std::string(QUIVER_SOURCE_ASSETS) + "/AdsSettings.json");
  const json settings = json::parse(in);
  const AdRun r = RunAds(std::string(R"({"record": {"dataVersion": 1.0, "completeLevelsCount": 3},
      "ads": {"rewarded": {"load": ["NoFill", "fill"]}}, "steps": [{"show_tutor": false}, {"wait": 3}, {"click": "MediationDebuggerButton"},
      {"wait": 33},)") + kStartAndLose +
                             R"(, {"click": "failView.ReviveButton"},
      {"until": {"state": "Running"}, "timeout": 20}, {"wait": 1}]})",
                         true);
  ASSERT_EQ(r.exitCode, app::kExitOk) << r.err;
  // A search in an empty log would find nothing and prove nothing. The expectations after this one
  // likewise make sure that the ads and the debugger were really reached.
  ASSERT_FALSE(r.logText.empty());
  EXPECT_TRUE(r.Logged("Interstitial loaded"));
  EXPECT_TRUE(r.Logged("Rewarded ad dismissed"));
  EXPECT_EQ(r.Ads("debugger").size(), 1u);
  for (const char* key : {"ZorSdkKey", "InterstitialAdUnitId", "RewardedAdUnitId", "BannerAdUnitId"}) {
    const std::string secret = settings.at(key).get<std::string>();
    // A short value could turn up in the text by chance, so each must be long enough for a match
    // to mean something.
    ASSERT_GE(secret.size(), 16u) << key;
    EXPECT_EQ(r.traceText.find(secret), std::string::npos) << key << " in the trace";
    EXPECT_EQ(r.logText.find(secret), std::string::npos) << key << " in the log";
  }
}

// Ticks the session by hand instead of running a step list, so that the button's alpha can be
// compared with the network's readiness after every frame.
TEST(AdsScenario, RewardedButtonsDimWithinTwoSecondsOfTheAdGoingAndBrightenWithinTwoOfItsReturn) {
  // The first load fails: no ad until the retry fills, 2.5 s later. Then one is shown (nothing
  // ready while it is open) and, closed, reloaded.
  app::Scenario scenario;
  scenario.ads = json::parse(R"({"rewarded": {"load": ["nofill", "fill"]}})");
  app::GameSession session;
  std::string error;
  ASSERT_TRUE(session.Begin("", 1, &scenario, error)) << error;
  engine::Scene& scene = session.BuildScene();
  // Only alpha values and flags are read here, so the interface needn't build anything to draw.
  if (auto* ui = scene.FindSystem<engine::UISystem>()) ui->buildDrawList = false;
  AdsFeature* ads = scene.Find<AdsFeature>();
  ASSERT_TRUE(ads);
  ASSERT_EQ(ads->RewardedButtons.size(), 4u)
      << "the revive button, the shop's extra-money and watch buttons, the legendary strip's shot";
  for (auto& other : ads->RewardedButtons) {  // every one starts dimmed, as no ad is ready yet
    ASSERT_TRUE(other && other->CanvasGroup);
    EXPECT_FLOAT_EQ(other->CanvasGroup->alpha, 0.4f);
  }
  // All four start alike, so one button is followed through the changes.
  RewardedButtonRefs* button = ads->RewardedButtons[0].get();
  ASSERT_TRUE(button && button->CanvasGroup);
  engine::UICanvasGroup* group = button->CanvasGroup.get();
  EXPECT_FLOAT_EQ(group->alpha, 0.4f);

  bool ready = false;
  double readySince = 0.0;
  float alpha = group->alpha;
  int changes = 0;
  // 1800 ticks of 1/60 s make 30 s of game time, and the rewarded ad is asked for at frame 480,
  // which is 8 s in.
  for (int frame = 0; frame < 60 * 30; ++frame) {
    if (frame == 60 * 8) AppEvents::ShowRewardedAds.Raise(ads->REVIVE, 1);
    scene.Tick(1.0f / 60.0f);
    const bool now = engine::AdNetwork::Get().IsReady(engine::AdFormat::Rewarded, ads->RewardedAdUnitId);
    // Notes when readiness last flipped; the delay of the button's next change is measured from
    // there.
    if (now != ready) {
      ready = now;
      readySince = engine::Time::time;
    }
    if (group->alpha != alpha) {
      alpha = group->alpha;
      ++changes;
      EXPECT_FLOAT_EQ(alpha, ready ? 1.0f : 0.4f) << "at " << engine::Time::time;
      // Two seconds and one frame, as a change can only be seen at the end of a tick. This looks
      // only at changes that happen; one that never comes is caught by the count after the loop.
      EXPECT_LE(engine::Time::time - readySince, 2.0 + 1.0 / 60.0) << "at " << engine::Time::time;
      EXPECT_EQ(button->isActive, ready);
    }
  }
  // The alpha goes from 0.4 to 1, back to 0.4 and to 1 again. A flicker in between would raise the
  // count.
  EXPECT_EQ(changes, 3) << "bright once loaded, dim while shown, bright again once reloaded";
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
  session.End();
}

// Raises ReceivedReward directly, with no ad involved, and records what each placement sets off.
// This checks the receivers apart from the ad network.
TEST(AdsScenario, EachReceiverGrantsItsPlacementsRewardAndOnlyThat) {
  app::GameSession session;
  std::string error;
  ASSERT_TRUE(session.Begin("", 1, nullptr, error)) << error;
  engine::Scene& scene = session.BuildScene();
  if (auto* ui = scene.FindSystem<engine::UISystem>()) ui->buildDrawList = false;
  // 90 ticks are 1.5 s of game time, in which the scene starts up before its features are used.
  for (int i = 0; i < 90; ++i) scene.Tick(1.0f / 60.0f);
  auto* level = scene.Find<LevelFeature>();
  auto* save = scene.Find<SaveAndLoadDataFeature>();
  auto* ui = scene.Find<UIFeature>();
  ASSERT_TRUE(level && save && ui && level->Settings && ui->completeView);
  // A key appears only when its channel is raised. Comparing the whole map therefore checks both
  // that the expected channels fired once and that none of the other subscribed ones did.
  std::map<std::string, int> raised;
  // Arrow kinds and money amounts share this list as plain numbers, since no placement here raises
  // both channels.
  std::vector<long long> args;
  scene.Find<EnemyFeature>()->OnKillEnemiesOnStage.Subscribe([&] { ++raised["kill enemies"]; });
  scene.Find<BossFeature>()->OnKillBoss.Subscribe([&] { ++raised["kill boss"]; });
  scene.Find<ShopFeature>()->OnRefresh.Subscribe([&] { ++raised["shop refresh"]; });
  scene.Find<BowFeature>()->OnChangeArrowType.Subscribe([&](EnumArrowType t) {
    ++raised["arrow"];
    args.push_back(static_cast<long long>(t));
  });
  ui->OnMoneyAdd.Subscribe([&](int m) {
    ++raised["money"];
    args.push_back(m);
  });
  ui->OnUpgradeArrow.Subscribe([&] { ++raised["upgrade"]; });
  ui->OnGetRewardArrow.Subscribe([&](EnumArrowType) { ++raised["reward arrow"]; });
  ui->OnSkipRewardArrow.Subscribe([&] { ++raised["skip reward arrow"]; });
  // A distinct amount, so that the payment for the bonus shot can be recognised further down.
  level->ShootReward = 77;
  CompleteViewRefs* complete = ui->completeView.get();
  // Both records are emptied first, so each expectation sees the effects of one reward alone.
  auto receive = [&](bool rewarded, const char* placement) {
    raised.clear();
    args.clear();
    AppEvents::ReceivedReward.Raise(rewarded, placement);
  };
  using Raised = std::map<std::string, int>;
  // A copy taken before any reward; the counts below are compared with it and not with fixed
  // numbers.
  const StoredData before = save->data;

  // Closed early: only the bonus shot and the legendary arrow react.
  for (const char* p : {"revive", "shop_extra_money", "shop_buy_bow", "fire_upgrade", "arrow_upgrade"}) {
    receive(false, p);
    EXPECT_EQ(raised, Raised{}) << p;
  }
  receive(true, "arrow_upgrade");
  EXPECT_EQ(raised, Raised{}) << "a placement no receiver grants";
  receive(true, "next_level");
  EXPECT_EQ(raised, Raised{});
  EXPECT_EQ(save->data.earnerdMoneyCount, before.earnerdMoneyCount);

  receive(true, "revive");
  // Both kill channels are raised whether or not the level has a boss on stage, and the revive is
  // counted in the save.
  EXPECT_EQ(raised, (Raised{{"kill enemies", 1}, {"kill boss", 1}}));
  EXPECT_EQ(save->data.ContinueCount, before.ContinueCount + 1);
  EXPECT_EQ(level->state, EnumLevelState::Running);

  receive(true, "shop_extra_money");
  EXPECT_EQ(raised, (Raised{{"money", 1}}));
  EXPECT_EQ(args, std::vector<long long>{level->Settings->MoneyPerReward});
  // The amount has to reach the save as well as the channel, or the display and the stored money
  // would differ.
  EXPECT_EQ(save->data.earnerdMoneyCount, before.earnerdMoneyCount + level->Settings->MoneyPerReward);

  receive(true, "shop_buy_bow");
  EXPECT_EQ(raised, (Raised{{"shop refresh", 1}}));
  // The ad only adds to the watched count and refreshes the shop; no money or arrow channel may
  // fire.
  EXPECT_EQ(save->data.WatchedRewardAdCount, before.WatchedRewardAdCount + 1);

  receive(true, "fire_upgrade");
  EXPECT_EQ(raised, (Raised{{"upgrade", 1}}));

  // The bonus shot: paid and kept on screen unclickable, or hidden; Next replaces No thanks.
  complete->ShootButton->gameObject()->SetActive(true);
  complete->NoThanksButton->gameObject()->SetActive(true);
  // Read afresh, because the extra money from the shop has already changed the amount since the
  // first copy.
  const int money = save->data.earnerdMoneyCount;
  receive(true, "x3_x5");
  EXPECT_EQ(raised, (Raised{{"money", 1}}));
  EXPECT_EQ(args, std::vector<long long>{77});
  EXPECT_EQ(save->data.earnerdMoneyCount, money + 77);
  // The button stays visible but takes no more clicks, so the bonus can't be claimed a second
  // time.
  EXPECT_FALSE(complete->ShootButton->enabled());
  EXPECT_TRUE(complete->ShootButton->gameObject()->activeSelf());
  EXPECT_TRUE(complete->nextLevelBTN->gameObject()->activeSelf());
  EXPECT_FALSE(complete->NoThanksButton->gameObject()->activeSelf());
  // The paid case has hidden this button, so it is shown again to make the next hiding visible.
  // The shoot button is still active from before.
  complete->NoThanksButton->gameObject()->SetActive(true);
  receive(false, "x3_x5");
  EXPECT_EQ(raised, Raised{});
  EXPECT_FALSE(complete->ShootButton->gameObject()->activeSelf());
  EXPECT_FALSE(complete->NoThanksButton->gameObject()->activeSelf());

  // The legendary arrows: the kind by placement, or the offer skipped.
  const std::pair<const char*, EnumArrowType> kinds[] = {{"holy_arrow", EnumArrowType::Holy},
                                                         {"demonic_arrow", EnumArrowType::Demonic},
                                                         {"dragon_arrow", EnumArrowType::Dragon}};
  for (const auto& [placement, kind] : kinds) {
    receive(true, placement);
    EXPECT_EQ(raised, (Raised{{"arrow", 1}, {"reward arrow", 1}})) << placement;
    // One entry only: the subscriber to the reward arrow channel counts the raise but doesn't
    // store its kind.
    EXPECT_EQ(args, std::vector<long long>{static_cast<long long>(kind)}) << placement;
    // Exactly the buttons of the granted kind may be active, so every pass also has to switch off
    // the kind granted in the pass before.
    for (auto& b : ui->playView->SelectButtons)
      EXPECT_EQ(b->gameObject()->activeSelf(), b->type == kind)
          << placement << " button of kind " << static_cast<int>(b->type);
    // An ad closed early raises the skip and leaves the arrow kind unchanged.
    receive(false, placement);
    EXPECT_EQ(raised, (Raised{{"skip reward arrow", 1}})) << placement;
  }
  session.End();
}

// First come scripts with one mistake each, which must be refused with a message that names the
// place. Then one valid script mixes the accepted forms and is checked value by value.
TEST(AdsScript, BadAdsKeysAreRefusedNamingTheField) {
  struct Case {
    const char* ads;
    const char* message;
  };
  const Case cases[] = {
      {R"([])", "\"ads\" must be an object"},
      {R"({"banner": "fill"})", "unknown key \"banner\""},
      {R"({"init": -1})", "\"ads\".init must be a number"},
      {R"({"rewarded": "maybe"})", "\"ads\".rewarded must be"},
      {R"({"rewarded": {"load": []}})", "must not be an empty list"},
      {R"({"interstitial": {"show": ["watch", "dance"]}})", "\"ads\".interstitial.show[1] must be"},
      {R"({"interstitial": {"show": {"closes": 0}}})", "closes must be a count"},
      {R"({"interstitial": {"show": {"fail": "Oops"}}})", "fail must be an error code name"},
      {R"({"rewarded": {"load": {"result": "fill", "when": 1}}})", "unknown key \"when\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ads);
    app::Scenario s;
    std::string error;
    EXPECT_FALSE(app::ParseScenario(std::string(R"({"ads": )") + c.ads + "}", "f.json", s, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // rfind with position 0 can match only at the very start, so this checks that the message
    // begins with the file's name.
    EXPECT_EQ(error.rfind("f.json: ", 0), 0u) << error;
  }
  engine::LocalAdScript script;
  std::string error;
  // A load may be a short word, an error code name or an object with its own latency, and a list
  // may mix them.
  ASSERT_TRUE(engine::ParseLocalAdScript(json::parse(R"({"init": 1, "rewarded": {"load": ["nofill", "fail",
      "NetworkError", {"result": "fill", "latency": 3}], "show": ["click", {"player": "close", "closes": 2}],
      "skip": 4, "length": 12}, "interstitial": "NoNetwork"})"),
                                         script, error))
      << error;
  ASSERT_EQ(script.rewarded.loads.size(), 4u);
  EXPECT_EQ(script.rewarded.loads[0].error, engine::AdErrorCode::NoFill);
  // The short words map to codes: "nofill" gives NoFill and "fail" gives AdLoadFailed, while a
  // code name stands for itself.
  EXPECT_EQ(script.rewarded.loads[1].error, engine::AdErrorCode::AdLoadFailed);
  EXPECT_EQ(script.rewarded.loads[2].error, engine::AdErrorCode::NetworkError);
  EXPECT_TRUE(script.rewarded.loads[3].fill);
  EXPECT_EQ(script.rewarded.loads[3].latency, 3.0f);
  EXPECT_EQ(script.rewarded.shows[1].closes, 2);
  // "skip" sets the time of an early close and "length" the time at which the reward is earned.
  EXPECT_EQ(script.rewarded.closeAfter, 4.0f);
  EXPECT_EQ(script.rewarded.rewardAfter, 12.0f);
  // A single word in place of the object applies to the loads, as if it were a list with one
  // entry.
  EXPECT_EQ(script.interstitial.loads[0].error, engine::AdErrorCode::NoNetwork);
  EXPECT_EQ(script.interstitial.closeAfter, 5.0f) << "the defaults stay where the script says nothing";
}

}  // namespace
