// Outside input at its worst, through the real game scene: a saved record at the limits of its
// numbers plays and saves within range, and a first level that could never be finished is refused
// on the load screen with its Retry, as an unreadable one is.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/Scenario.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIText.h"
#include "game/economy/RewardArrowOffer.h"
#include "game/level/GameSceneTest.h"
#include "game/level/LevelLoadViewRefs.h"

namespace fs = std::filesystem;

namespace {

class HostileInputTest : public GameSceneTest {};

TEST_F(HostileInputTest, ARecordAtTheLimitsOfItsNumbersPlaysAndSavesWithinRange) {
  app::Scenario scenario;
  scenario.record = {{"dataVersion", 1.0},         {"completeLevelsCount", INT_MAX}, {"earnerdMoneyCount", INT_MAX},
                     {"dirtyStartLevel", INT_MAX}, {"timeOnLevel", INT_MAX},         {"levelProgress", INT_MAX}};
  StartGame(3, &scenario);
  ASSERT_TRUE(TickUntil([&] { return spawns_ == 1; }, 10.0f));
  DeclineRewardArrowOffer(*scene_);
  Click("lobbyView.StartButton");
  ASSERT_TRUE(TickUntil([&] { return level_->state == EnumLevelState::Running; }, 2.0f));
  Ticks(90);  // the run timer and the progress bar tick over the record
  level_->ChangeState(EnumLevelState::LevelComplete);
  Ticks(2);
  session_.Quit();  // saves the record as a player closing the game would
  const auto saved = nlohmann::json::parse(engine::Prefs::GetString("StoredData"));
  EXPECT_EQ(saved["completeLevelsCount"], StoredData::kMaxLevels);
  EXPECT_EQ(saved["earnerdMoneyCount"], StoredData::kMaxMoney);
  EXPECT_EQ(saved["dirtyStartLevel"], StoredData::kMaxCount);
  EXPECT_GE(saved["timeOnLevel"].get<int>(), 0);
  EXPECT_LE(saved["levelProgress"].get<int>(), 100);
}

class RefusedLevelTest : public GameSceneTest {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("quiver-refused-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::copy(engine::Assets::root(), dir_, fs::copy_options::recursive);
    engine::Assets::SetRoot(dir_.string());
    engine::Assets::ClearSettingsCache();
  }
  void TearDown() override {
    GameSceneTest::TearDown();
    engine::Assets::SetRoot("");
    engine::Assets::ClearSettingsCache();
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(RefusedLevelTest, AFirstLevelThatCannotBeFinishedIsRefusedWithRetryOnTheLoadScreen) {
  const fs::path file = dir_ / "Levels" / "Level_01.json";
  std::string original;
  {
    std::ifstream in(file);
    original.assign(std::istreambuf_iterator<char>(in), {});
  }
  nlohmann::json level = nlohmann::json::parse(original);
  level["EnemiesCamps"] = nlohmann::json::array();  // nothing to fight: the run would never end
  std::ofstream(file, std::ios::trunc) << level.dump();

  engine::LogCapture log;
  StartGame(1);
  Ticks(30);
  EXPECT_EQ(spawns_, 0);
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Error, "LEVEL: Levels/Level_01: the level is refused: has no enemy camps"));
  LevelLoadViewRefs* view = ui_->levelLoadView.get();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->RetryLoadButton && view->errorTXT);
  EXPECT_TRUE(view->RetryLoadButton->gameObject()->activeInHierarchy());
  EXPECT_EQ(view->errorTXT->text, "The level could not be loaded.");

  // Mended on disk, Retry builds it.
  std::ofstream(file, std::ios::trunc) << original;
  Click("levelLoadView.RetryLoadButton");
  EXPECT_TRUE(TickUntil([&] { return spawns_ == 1; }, 10.0f));
}

}  // namespace
