// The run through the real game scene and the shipped level 1: Start, the first camp's enemies
// activated, clearing each camp sends the player on to the next stop, the last stop completes
// the level; Next builds level 2; a player who never shoots loses.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Scene.h"
#include "engine/render/Image.h"
#include "engine/ui/UiPathRegistry.h"
#include "game/core/EnemyFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/PlayerFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/EnemyStageRefs.h"
#include "game/level/GameSceneTest.h"
#include "game/level/LevelRefs.h"
#include "game/level/PlayerRefs.h"

namespace {

class RunFlowTest : public GameSceneTest {
 protected:
  void SetUp() override {
    StartGame(7);
    enemies_->OnNextStage.Subscribe([this] { ++stops_; });
  }
  void KillStage(int stage) {
    for (auto& e : enemies_->stagesList[static_cast<size_t>(stage)]->enemies) {
      if (!e || !e->isAlive()) continue;
      e->healthPoints = 0;
      enemies_->OnDeadEnemy.Raise();
    }
  }
  int stops_ = 0;
};

// The first frame starts the build and shows the load view; the templates arrive together at
// the next frame, which places them all, announces the level and shows a lobby that takes the
// Start click at once.
TEST_F(RunFlowTest, TheFirstLevelIsReadyOnTheSecondFrameAndItsLobbyTakesAClickAtOnce) {
  std::string error;
  Ticks(1);
  EXPECT_EQ(spawns_, 0);
  EXPECT_FALSE(engine::UiPathRegistry::Click("lobbyView.StartButton", error)) << "the load view covers the lobby";
  Ticks(1);
  ASSERT_EQ(spawns_, 1) << "built on the second frame";
  Click("lobbyView.StartButton");
  EXPECT_EQ(level_->state, EnumLevelState::Running);
  // The screens use the code-drawn icons, yet headless none is painted: nothing draws them.
  int icons = 0;
  for (uint32_t id = 1; id <= engine::ImageRegistry::count(); ++id) {
    const engine::Image* img = engine::ImageRegistry::Get(id);
    if (img->name.rfind("icon:", 0) != 0) continue;
    ++icons;
    EXPECT_TRUE(img->rgba.empty()) << img->name << " was painted";
  }
  EXPECT_GT(icons, 5);
}

TEST_F(RunFlowTest, ClearingEveryCampWalksTheLevelToItsEnd) {
  ASSERT_TRUE(TickUntil([&] { return spawns_ == 1; }, 5.0f));
  EXPECT_EQ(level_->state, EnumLevelState::Lobby);
  LevelRefs* level = level_->level.get();
  ASSERT_TRUE(level);
  const int camps = static_cast<int>(enemies_->stagesList.size()) - 1;
  ASSERT_GE(camps, 1);
  EXPECT_EQ(static_cast<int>(level->stopPositions.size()), camps);

  Click("lobbyView.StartButton");
  EXPECT_EQ(level_->state, EnumLevelState::Running);
  EXPECT_EQ(save_->data.dirtyStartLevel, 1);
  for (auto& e : enemies_->stagesList[0]->enemies) EXPECT_TRUE(e->isMove) << "first camp activated";

  for (int stage = 0; stage < camps; ++stage) {
    ASSERT_EQ(enemies_->stage, stage);
    KillStage(stage);
    EXPECT_EQ(enemies_->stage, stage + 1) << "a cleared camp advances the stage";
    const int stopsBefore = stops_;
    ASSERT_TRUE(TickUntil([&] { return stops_ > stopsBefore; }, 60.0f)) << "the player reaches stop " << stage;
    EXPECT_EQ(player_->player->playerStage, stage + 1);
    if (stage + 1 < camps) {
      for (auto& e : enemies_->stagesList[static_cast<size_t>(stage + 1)]->enemies) {
        if (e->isAlive()) {
          EXPECT_TRUE(e->isMove) << "the next camp walks once the player stops";
        }
      }
    }
  }
  EXPECT_EQ(level_->state, EnumLevelState::LevelComplete);
  EXPECT_EQ(save_->data.completeLevelsCount, 1);
  EXPECT_EQ(save_->data.earnerdMoneyCount, level_->MoneyPerLevel);

  Click("completeView.nextLevelBTN");
  EXPECT_EQ(level_->state, EnumLevelState::Lobby);
  ASSERT_TRUE(TickUntil([&] { return spawns_ == 2; }, 5.0f));
  EXPECT_EQ(level_->level->gameObject()->name(), "Level_02");
}

// The player jumps back to the start when the next level builds; the jump must not count as a
// walk through the new level's stop triggers (level 3's lie on the way back from level 2's end).
TEST_F(RunFlowTest, TheJumpToTheNextLevelsStartPassesNoStop) {
  save_->data.completeLevelsCount = 1;  // before the first build: level 2
  ASSERT_TRUE(TickUntil([&] { return spawns_ == 1; }, 5.0f));
  ASSERT_EQ(level_->level->gameObject()->name(), "Level_02");
  Click("lobbyView.StartButton");
  const int camps = static_cast<int>(enemies_->stagesList.size()) - 1;
  for (int stage = 0; stage < camps; ++stage) {
    KillStage(stage);
    const int stopsBefore = stops_;
    ASSERT_TRUE(TickUntil([&] { return stops_ > stopsBefore; }, 90.0f)) << "stop " << stage;
  }
  ASSERT_EQ(level_->state, EnumLevelState::LevelComplete);
  Click("completeView.NoThanksButton");  // a second win offers the bonus shot in place of Next
  ASSERT_TRUE(TickUntil([&] { return spawns_ == 2; }, 5.0f));
  const int stopsAtSpawn = stops_;
  TickUntil([] { return false; }, 0.5f);
  EXPECT_EQ(stops_, stopsAtSpawn);
  EXPECT_EQ(player_->player->playerStage, 0);
  Click("lobbyView.StartButton");
  for (auto& e : enemies_->stagesList[0]->enemies) EXPECT_TRUE(e->isMove) << "the first camp of level 3 walks";
}

TEST_F(RunFlowTest, APlayerWhoNeverShootsLosesAndRetryRebuildsTheSameLevel) {
  ASSERT_TRUE(TickUntil([&] { return spawns_ == 1; }, 5.0f));
  const std::string first = level_->level->gameObject()->name();
  Click("lobbyView.StartButton");
  ASSERT_TRUE(TickUntil([&] { return level_->state == EnumLevelState::LevelFailed; }, 60.0f));
  for (auto& e : enemies_->stagesList[0]->enemies) EXPECT_FALSE(e->isMove) << "enemies stop after the attack";
  EXPECT_EQ(save_->data.completeLevelsCount, 0);
  EXPECT_EQ(save_->data.earnerdMoneyCount, 0) << "a lost level pays nothing";
  Click("failView.retryButton");
  EXPECT_EQ(level_->state, EnumLevelState::Lobby);
  ASSERT_TRUE(TickUntil([&] { return spawns_ == 2; }, 5.0f));
  EXPECT_EQ(level_->level->gameObject()->name(), first);
  EXPECT_EQ(save_->data.completeLevelsCount, 0);
  // The rebuilt level starts over: its first camp is whole again and walks at the next Start.
  ASSERT_EQ(enemies_->stage, 0);
  Click("lobbyView.StartButton");
  for (auto& e : enemies_->stagesList[0]->enemies) {
    ASSERT_TRUE(e);
    EXPECT_EQ(e->healthPoints, 4);
    EXPECT_TRUE(e->isMove);
  }
}

}  // namespace
