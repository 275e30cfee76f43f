// The run's side rules through the real scene: the order of effects of the state buttons, the
// real-time run timer, the progress bar's lag, the ad tap blocker, the dropped walk order and a
// stage cleared before the player arrives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/UiPathRegistry.h"
#include "game/core/EnemyFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/PlayerFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/UIFeature.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/EnemyStageRefs.h"
#include "game/level/GameSceneTest.h"
#include "game/level/LevelRefs.h"
#include "game/level/PlayerRefs.h"
#include "game/level/ProgressBarView.h"
#include "game/services/AppEvents.h"

namespace {

class RunScreensTest : public GameSceneTest {
 protected:
  void SetUp() override {
    StartGame(11);
    // Every test starts in the lobby with the first level already built; a timeout here fails the
    // test before its body runs.
    ASSERT_TRUE(Ticks(300, [&] { return spawns_ == 1; }));
  }
};

TEST_F(RunScreensTest, StateButtonsRunTheirEffectsInOrder) {
  std::vector<std::string> events;
  // Each entry records the state at the moment its event fires, which shows whether the event
  // comes before or after the state change: 1 is the lobby, 2 running, 3 complete, 4 failed.
  ui_->OnLevelStart.Subscribe([&] { events.push_back("start:" + std::to_string(static_cast<int>(level_->state))); });
  ui_->OnLevelRestart.Subscribe(
      [&] { events.push_back("restart:" + std::to_string(static_cast<int>(level_->state))); });
  ui_->OnLevelEnd.Subscribe([&](bool win) {
    events.push_back(std::string(win ? "win:" : "giveup:") + std::to_string(static_cast<int>(level_->state)));
  });
  level_->OnStateChanged.Subscribe(
      [&] { events.push_back("state:" + std::to_string(static_cast<int>(level_->state))); });
  level_->OnNextLevelLoad.Subscribe([&] { events.push_back("load"); });

  save_->data.timeOnLevel = 9;
  // Seeded with a nonzero value so that the reset by Start is visible.
  save_->data.ContinueCount = 2;
  Click("lobbyView.StartButton");
  EXPECT_EQ(save_->data.dirtyStartLevel, 1);
  EXPECT_EQ(save_->data.ContinueCount, 0);
  Click("playView.RestartButton");
  // Start and restart are raised while the old state still holds, and the load comes last, once
  // the lobby state has been announced.
  EXPECT_EQ(events, (std::vector<std::string>{"start:1", "state:2", "restart:2", "state:1", "load"}));
  // spawns_ counts all builds since the scene began, so the rebuild must finish before the next
  // Start.
  EXPECT_TRUE(Ticks(300, [&] { return spawns_ == 2; }));

  events.clear();
  Click("lobbyView.StartButton");
  level_->ChangeState(EnumLevelState::LevelFailed);
  Click("failView.retryButton");
  // The loss is announced only by the retry click, well after the change to state 4.
  EXPECT_EQ(events, (std::vector<std::string>{"start:1", "state:2", "state:4", "giveup:4", "state:1", "load"}));
  EXPECT_EQ(save_->data.completeLevelsCount, 0);
  EXPECT_TRUE(Ticks(300, [&] { return spawns_ == 3; }));

  events.clear();
  const int money = save_->data.earnerdMoneyCount;
  Click("lobbyView.StartButton");
  level_->ChangeState(EnumLevelState::LevelComplete);
  EXPECT_EQ(save_->data.completeLevelsCount, 1) << "counted before Next is pressed";
  EXPECT_EQ(save_->data.earnerdMoneyCount, money + level_->MoneyPerLevel);
  Click("completeView.nextLevelBTN");
  // A win differs from a loss: its end event fires within the change itself, ahead of the state
  // event.
  EXPECT_EQ(events, (std::vector<std::string>{"start:1", "state:2", "win:3", "state:3", "state:1", "load"}));
}

TEST_F(RunScreensTest, RunTimerCountsRealSecondsUnderSlowMotion) {
  Click("lobbyView.StartButton");
  EXPECT_EQ(save_->data.timeOnLevel, 1) << "the first count happens at once";
  engine::Time::timeScale = 0.5f;
  // About 3.5 real seconds add three counts to the first, giving 4. Scaled game time would have
  // covered only 1.75 s and given 2.
  Ticks(static_cast<int>(3.5f / kFrame) - 1);
  EXPECT_EQ(save_->data.timeOnLevel, 4);
}

TEST_F(RunScreensTest, ProgressBarStartsEmptyAndTheSavedProgressLagsOneStep) {
  ProgressBarView* bar = ui_->progressBarView.get();
  ASSERT_TRUE(bar && bar->progressLine);
  EXPECT_FLOAT_EQ(bar->progressLine->fillAmount(), 0.0f);
  EXPECT_EQ(bar->currentLVL->text, "1");
  EXPECT_EQ(bar->nextLVL->text, "2");
  Click("lobbyView.StartButton");
  const float half = level_->level->path->length() * 0.5f;
  // Set by hand in place of walking, so the bar's target is exactly one half.
  player_->player->TraweledWayDistance = half;
  // The step at 0.3 s starts the tween toward one half and stores the bar as it was then.
  Ticks(static_cast<int>(0.31f / kFrame));
  EXPECT_LT(save_->data.levelProgress, 5) << "stored before the tween had moved";
  // The next step stores what the bar reached.
  Ticks(static_cast<int>(0.31f / kFrame));
  EXPECT_NEAR(bar->progressLine->fillAmount(), 0.5f, 0.03f);
  // Progress is saved in percent: a fill of 0.5 becomes 50.
  EXPECT_NEAR(save_->data.levelProgress, 50, 3);
}

TEST_F(RunScreensTest, AdTapBlockerLiftsAfterItsGameTimeOrWhenTheAdCloses) {
  engine::SceneObject* panel = ui_->AdsClickBlockPanel.get();
  ASSERT_TRUE(panel);
  AppEvents::AdsShow.Raise();
  EXPECT_TRUE(panel->activeSelf());
  Ticks(static_cast<int>(1.1f / kFrame));
  EXPECT_TRUE(panel->activeSelf());
  // The total is now 1.3 s, just past the limit, while the check at 1.1 s fell just short of it.
  Ticks(static_cast<int>(0.2f / kFrame));
  EXPECT_FALSE(panel->activeSelf()) << "lifted after 1.2 s even without AdsHidden";
  AppEvents::AdsShow.Raise();
  AppEvents::AdsHidden.Raise();
  // No tick runs between the two events, so AdsHidden must lift the panel at once.
  EXPECT_FALSE(panel->activeSelf());
}

TEST_F(RunScreensTest, WalkOrderIsDroppedWhenTheStageMovesOnDuringTheDelay) {
  Click("lobbyView.StartButton");
  PlayerRefs* player = player_->player.get();
  // The stage is set directly, with no enemy killed, so the walk order is given for stage 1.
  enemies_->stage = 1;
  player_->OnMove.Raise();
  enemies_->stage = 2;  // overtaken before startMoveDelay ends
  // Waits 0.2 s beyond the delay, so an order that was still valid would have started the walk by
  // now.
  Ticks(static_cast<int>((player_->playerSettings->startMoveDelay + 0.2f) / kFrame));
  EXPECT_FALSE(player->isMove);
}

TEST_F(RunScreensTest, AStageClearedBeforeArrivalAdvancesOnArrival) {
  // The list holds one entry more than there are camps, so two camps mean three entries.
  ASSERT_GE(enemies_->stagesList.size(), 3u) << "level 1 has at least two camps";
  Click("lobbyView.StartButton");
  for (size_t s = 0; s < 2; ++s)
    for (auto& e : enemies_->stagesList[s]->enemies)
      if (e) e->healthPoints = 0;
  // One event for two emptied camps: it advances the stage by a single step, from 0 to 1, although
  // camp 1 is clear as well.
  enemies_->OnDeadEnemy.Raise();
  EXPECT_EQ(enemies_->stage, 1);
  // Walking to the first stop: on arrival stage 1 is already clear, so the player walks on.
  ASSERT_TRUE(Ticks(3600, [&] { return player_->player->playerStage == 1; }));
  // No further death is raised here, so the arrival itself must notice the clear camp.
  EXPECT_EQ(enemies_->stage, 2);
  ASSERT_TRUE(Ticks(120, [&] { return player_->player->isMove; })) << "walks on after startMoveDelay";
}

}  // namespace
