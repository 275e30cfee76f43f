// The autoplay bot against the real game: a tap on the shooting area looses an arrow that sticks
// in an enemy's body; the bot wins the first level from a fresh record; its runner verbs and the
// --autoplay --levels command line.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "app/AutoplayBot.h"
#include "app/GameSession.h"
#include "engine/assets/Assets.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UiPathRegistry.h"
#include "game/core/AnalyticsFeature.h"
#include "game/core/ArrowFeature.h"
#include "game/core/BowFeature.h"
#include "game/core/EnemyFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/enemy/EnemyGetDamageLogic.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/RagdollPartRefs.h"
#include "game/services/AppEvents.h"
#include "game/weapon/ArrowRefs.h"
#include "game/weapon/BowRefs.h"
#include "tests/app/RunnerTestSupport.h"

namespace {

using runner_test::ReadFile;
using runner_test::RunQuiver;
using runner_test::ScratchDir;
using runner_test::WriteFile;

using runner_test::kFrame;

// Shared fixture for the tests that run the game in-process: SetUp starts a session and looks up
// the level feature, then each test advances the game through TickUntil, giving it a condition, a
// time limit and, where input is needed, a callback that acts while it waits.
class BotGameTest : public runner_test::SessionTest {
 protected:
  void SetUp() override {
    BeginSession(3, nullptr);
    // A fatal assertion inside a helper returns only from that helper, so without this check SetUp
    // would carry on and search a scene that may never have been set.
    if (HasFatalFailure()) return;
    level_ = scene_->Find<LevelFeature>();
    ASSERT_TRUE(level_);
  }

  // Borrowed from the scene, not owned. It is non-null in every test body, because a fatal failure
  // in SetUp keeps the body from running.
  LevelFeature* level_ = nullptr;
};

TEST_F(BotGameTest, ATapOnAnEnemyLoosesAnArrowThatSticksInItsBody) {
  ASSERT_TRUE(TickUntil([&] { return level_->level.get() != nullptr; }, 5.0f));
  std::string error;
  // The click sits in the waiting callback, so an attempt made before the button is ready is
  // simply tried again; error is printed if the state never arrives.
  ASSERT_TRUE(TickUntil([&] { return level_->state == EnumLevelState::Running; }, 5.0f,
                        [&] { engine::UiPathRegistry::Click("lobbyView.StartButton", error); }))
      << error;
  BowFeature* bow = scene_->Find<BowFeature>();
  ArrowFeature* arrows = scene_->Find<ArrowFeature>();
  ASSERT_TRUE(bow && arrows);
  // Waiting for the loaded bow first keeps loading time out of the one second allowed for the shot
  // below.
  ASSERT_TRUE(TickUntil([&] { return bow->isLoaded; }, 5.0f)) << "the bow loads at the start of the run";

  EnemyRefs* enemy = app::AutoplayBot::LivingEnemy(*scene_, 0);
  ASSERT_TRUE(enemy);
  engine::Camera* camera = engine::Camera::main();
  ASSERT_TRUE(camera);
  const glm::vec3 screen = camera->WorldToScreenPoint(app::AutoplayBot::PartPosition(*enemy, RagdollPartType::Chest));
  // A point behind the camera still projects to some x and y, so a positive depth is required
  // before those two are used as a tap position.
  ASSERT_GT(screen.z, 0.0f);
  // Counted before the tap, so growth of the list can be put down to this shot.
  const size_t before = arrows->activeArrowsList.size();
  engine::Input::Tap(glm::vec2(screen));
  ASSERT_TRUE(TickUntil([&] { return arrows->activeArrowsList.size() > before; }, 1.0f)) << "the tap looses an arrow";
  // Takes the newest arrow from the end of the list, which relies on new arrows being appended.
  engine::Ref<ArrowRefs> arrow = arrows->activeArrowsList.back();

  // Evaluated afresh at each call, since the arrow gets its new parent only on impact. It gives
  // null when the arrow is gone, has no parent, or hangs on something that is not a body part.
  auto stuckIn = [&]() -> RagdollPartRefs* {
    engine::SceneObject* parent = arrow ? arrow->gameObject()->parent() : nullptr;
    return parent ? parent->GetComponent<RagdollPartRefs>() : nullptr;
  };
  ASSERT_TRUE(TickUntil([&] { return stuckIn() != nullptr; }, 3.0f)) << "the arrow sticks in a body part";
  // Climbs from the part that was hit to its owner, so an arrow stuck in a different enemy fails
  // here.
  EXPECT_EQ(stuckIn()->gameObject()->GetComponentInParent<EnemyRefs>(), enemy) << "of the enemy it was aimed at";
}

TEST_F(BotGameTest, WinsTheFirstLevelFromAFreshRecord) {
  if (!scene_->Find<EnemyGetDamageLogic>()) GTEST_SKIP() << "the game has no damage rules yet: enemies cannot die";
  app::AutoplayBot bot(*scene_, 3);
  ASSERT_TRUE(TickUntil([&] { return bot.levelsEnded() >= 1; }, 180.0f, [&] { bot.Update(); }))
      << "the first level ends within 3 minutes";
  const app::AutoplayBot::LevelResult& r = bot.results().front();
  EXPECT_EQ(r.level, 1);
  EXPECT_TRUE(r.won) << app::AutoplayBot::Describe(r);
  EXPECT_GT(r.shots, 0);
  // And it goes on to the next level as a player would.
  ASSERT_TRUE(TickUntil([&] { return level_->state == EnumLevelState::Running; }, 20.0f, [&] { bot.Update(); }));
  EXPECT_EQ(level_->level->gameObject()->name(), "Level_02");
}

// The record the game keeps in the store, or null.
nlohmann::json StoredRecord(const std::filesystem::path& data) {
  // With exceptions turned off, unreadable text gives a discarded value, which is not an object,
  // so the check below returns null instead of the parse throwing.
  const auto prefs = nlohmann::json::parse(ReadFile(data / "prefs.json"), nullptr, false);
  if (!prefs.is_object() || !prefs.contains("StoredData") || !prefs["StoredData"].is_string()) return nullptr;
  // The record is JSON stored as a string inside JSON, hence the second parse. Broken inner text
  // comes back as a discarded value, not null, which is why callers test is_object().
  return nlohmann::json::parse(prefs["StoredData"].get<std::string>(), nullptr, false);
}

// Ten levels in a row, two of them boss levels, with every arrow kind the record opens on the way;
// after each win the saved count and the balance have grown by one level and its reward, and the
// record written at the quit holds both.
TEST_F(BotGameTest, WinsLevelsOneToTenInARowAndTheRecordFollows) {
  if (!scene_->Find<EnemyGetDamageLogic>()) GTEST_SKIP() << "the game has no damage rules yet: enemies cannot die";
  SaveAndLoadDataFeature* save = scene_->Find<SaveAndLoadDataFeature>();
  ASSERT_TRUE(save);
  ASSERT_EQ(save->data.completeLevelsCount, 0);
  app::AutoplayBot bot(*scene_, 3);
  // The balance the test expects, kept apart from the game's own: it starts at the saved amount,
  // gains level and bonus rewards, loses bow prices, and is compared with the record after each
  // level.
  int money = save->data.earnerdMoneyCount;
  // Mismatches are gathered as text because a fatal assertion inside a callback would leave only
  // the callback; a non-empty list ends the run below.
  std::vector<std::string> wrong;
  // The bot takes the bonus shot after later wins: a watched ad pays the shot's reward on top.
  AppEvents::ReceivedReward.Subscribe([&](bool rewarded, std::string placement) {
    if (rewarded && placement == "x3_x5") money += level_->ShootReward;
  });
  // In the lobby it buys the cheapest bow it does not own once the balance covers it: a bow paid
  // with money costs its price.
  if (auto* analytics = scene_->Find<AnalyticsFeature>())
    analytics->OnReportEvent.Subscribe([&](const std::string& name, const engine::AnalyticsParams& p) {
      const auto* bowName = p.Find("skin_name");
      if (name != "skin_unlock" || !bowName) return;
      // The event names the bow but not its price, so the price is found by matching that name
      // against the bow templates. Bows marked as rewarded are passed over and charge nothing.
      for (const std::string& key : scene_->Find<BowFeature>()->Settings->BowList)
        if (auto* bow = engine::Assets::GetTemplate(key)->GetComponent<BowRefs>();
            !bow->isRewarded && bow->AnaliticsName == std::get<std::string>(*bowName))
          money -= bow->Cost;
    });
  // Relies on the bot adding the result before it calls this: at the third call n is 3, so both
  // the level just played and the saved count must be 3.
  bot.onLevelEnd = [&](const app::AutoplayBot::LevelResult& r) {
    const int n = static_cast<int>(bot.results().size());
    if (!r.won || r.level != n) wrong.push_back(app::AutoplayBot::Describe(r));
    if (save->data.completeLevelsCount != n)
      wrong.push_back("after level " + std::to_string(n) + " the count is " +
                      std::to_string(save->data.completeLevelsCount));
    // Added before the comparison, so the game must already have paid the level's reward when the
    // bot reports its end.
    money += level_->MoneyPerLevel;
    if (save->data.earnerdMoneyCount != money)
      wrong.push_back("after level " + std::to_string(n) + " the balance is " +
                      std::to_string(save->data.earnerdMoneyCount) + ", not " + std::to_string(money));
  };
  // Stops at ten levels or at the first mismatch, whichever comes first, within 10 * 180 = 1800
  // seconds.
  ASSERT_TRUE(TickUntil([&] { return bot.levelsEnded() >= 10 || !wrong.empty(); }, 10 * 180.0f, [&] { bot.Update(); }))
      << app::AutoplayBot::Summary(bot.results());
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
  // Keeps the balance checks from passing merely because no money ever moved.
  EXPECT_GT(money, 0);

  session_.Quit();
  const nlohmann::json saved = StoredRecord(session_.dataDir());
  ASSERT_TRUE(saved.is_object());
  // The default of -1 makes a missing field fail instead of passing for a real count.
  EXPECT_EQ(saved.value("completeLevelsCount", -1), 10);
  EXPECT_EQ(saved.value("earnerdMoneyCount", -1), money);
}

TEST(BotVerbs, TapEnemyFailsNamingTheMissingEnemyAndBadValuesFailBeforeTheFirstFrame) {
  struct Case {
    const char* name;
    const char* step;
    std::vector<std::string> errContains;
  };
  // "cannot run" marks values refused up front, while index 40 is well formed and fails only when
  // the step looks for its enemy. The two huge numbers catch narrowing: cut to 32 bits, 4294967296
  // would become 0 and 4294967297 would become 1, both acceptable values.
  const std::vector<Case> cases = {
      {"no such enemy",
       R"({"tap_enemy": {"index": 40, "part": "Head"}})",
       {"step 1", "tap_enemy", "no living enemy 40"}},
      {"unknown part", R"({"tap_enemy": {"index": 0, "part": "Tail"}})", {"step 1", "cannot run", "\"part\""}},
      {"negative index", R"({"tap_enemy": {"index": -1}})", {"step 1", "cannot run", "\"index\""}},
      {"index beyond an int", R"({"tap_enemy": {"index": 4294967296}})", {"step 1", "cannot run", "\"index\""}},
      {"levels beyond an int", R"({"autoplay": true, "levels": 4294967297})", {"step 1", "cannot run", "\"levels\""}},
      {"autoplay not true", R"({"autoplay": 1})", {"step 1", "\"autoplay\" takes true"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto dir = ScratchDir("case");
    // Steps are numbered from zero: the wait is step 0, so the step under test is reported as
    // "step 1".
    WriteFile(dir / "s.json", std::string(R"({"steps": [{"wait": 0.5}, )") + c.step + "]}");
    const auto r = RunQuiver("--headless --scenario '" + (dir / "s.json").string() + "'", dir);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    for (const std::string& s : c.errContains) EXPECT_NE(r.err.find(s), std::string::npos) << s << " in: " << r.err;
  }
}

TEST(BotVerbs, TapEnemyLoosesAnArrowAndAutoplayHandsOver) {
  const auto dir = ScratchDir("run");
  // Waiting for the shot's channel proves the tap fired before autoplay takes over; otherwise the
  // bot's own shots could hide a tap that did nothing.
  WriteFile(dir / "s.json", R"({"steps": [
    {"until": {"state": "Lobby"}, "timeout": 5}, {"wait": 1}, {"click": "lobbyView.StartButton"},
    {"wait": 1}, {"tap_enemy": {"index": 0, "part": "Chest"}},
    {"until": {"channel": "BowFeature.OnShoot"}, "timeout": 2},
    {"autoplay": true, "levels": 1}]})");
  const auto r = RunQuiver("--headless --scenario '" + (dir / "s.json").string() + "'", dir);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

TEST(BotVerbs, TapEnemyHeadLeadsAWalkingEnemyIntoAHeadShot) {
  // The first camp walks at the player from the Start; each tap leads its enemy.
  const auto dir = ScratchDir("head");
  // The tap gives no index, so this also covers the default choice of enemy.
  WriteFile(dir / "s.json", R"({"steps": [
    {"until": {"state": "Lobby"}, "timeout": 5}, {"wait": 1}, {"click": "lobbyView.StartButton"},
    {"wait": 1}, {"tap_enemy": {"part": "Head"}},
    {"until": {"channel": "EnemyFeature.OnHeadShot"}, "timeout": 2}]})");
  const auto r = RunQuiver("--headless --seed 4 --scenario '" + (dir / "s.json").string() + "'", dir);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

TEST(BotCommandLine, AutoplayForTwoLevelsPrintsEachAndSavesTheRecord) {
  const auto dir = ScratchDir("levels");
  const auto data = dir / "data";
  const auto r = RunQuiver("--headless --autoplay --levels 2 --data-dir '" + data.string() + "'", dir);
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("level 1: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("autoplay: 2 levels"), std::string::npos) << r.out;
  // Each level tells its wall time and real-time ratio; the summary the whole run's and the slowest level.
  const std::regex levelLine(
      R"(quiver: level 2: (won|lost) in [0-9.]+ s, [0-9]+ shots?, [0-9]+\.[0-9]{2} s wall, [0-9]+x\n)");
  EXPECT_TRUE(std::regex_search(r.out, levelLine)) << r.out;
  const std::regex summaryLine(
      R"(quiver: autoplay: 2 levels, .* shots, [0-9]+\.[0-9]{2} s wall, [0-9]+x, slowest level [12] at [0-9]+x\n)");
  EXPECT_TRUE(std::regex_search(r.out, summaryLine)) << r.out;
  const nlohmann::json saved = StoredRecord(data);
  ASSERT_TRUE(saved.is_object()) << ReadFile(data / "prefs.json");
  EXPECT_GE(saved.value("dirtyStartLevel", 0), 2) << "both runs were started and the record saved at the quit";

  // Exit code 2 marks a bad command line, distinct from the 1 that a failing scenario returns.
  const auto bad = RunQuiver("--headless --levels 2", dir);
  EXPECT_EQ(bad.exitCode, 2) << "--levels needs --autoplay";
}

}  // namespace
