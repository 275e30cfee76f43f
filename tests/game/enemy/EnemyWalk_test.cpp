// Enemies walking in the real game scene on level 1: the current stage walks toward the player
// at the settings' speed and turns toward them, frozen enemies and enemies of later stages stand,
// and only a living enemy that touches the player ends the run (with the death sound and every
// enemy of the stage stopped).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Trace.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/EnemySettings.h"
#include "game/enemy/EnemyStageRefs.h"
#include "game/level/PlayerRefs.h"
#include "tests/game/level/GameSceneTest.h"

namespace {

class EnemyWalkTest : public GameSceneTest {
 protected:
  void SetUp() override {
    StartGame(3);
    engine::Trace::SetSink([this](const engine::OrderedJson& r) {
      if (r.value("kind", "") == "sound") sounds_.push_back(r.value("sound", ""));
    });
    ASSERT_TRUE(TickUntil([&] { return spawns_ == 1; }, 10.0f));
    ASSERT_TRUE(enemies_->Settings && player_->player);
    ASSERT_GE(enemies_->stagesList.size(), 2u);
    Click("lobbyView.StartButton");
    ASSERT_TRUE(TickUntil([&] { return level_->state == EnumLevelState::Running; }, 3.0f));
    ASSERT_EQ(enemies_->stage, 0);
    ASSERT_FALSE(Stage(0).empty());
  }
  void TearDown() override {
    engine::Trace::SetSink({});
    GameSceneTest::TearDown();
  }
  std::vector<EnemyRefs*> Stage(size_t i) {
    std::vector<EnemyRefs*> out;
    for (auto& e : enemies_->stagesList[i]->enemies)
      if (e) out.push_back(e.get());
    return out;
  }
  glm::vec3 PlayerAt() { return player_->player->transform().position(); }
  // Horizontal angle in degrees between the enemy's forward and the way to the player.
  float OffCourse(EnemyRefs* e) {
    glm::vec3 to = PlayerAt() - e->transform().position(), f = e->transform().forward();
    to.y = f.y = 0.0f;
    return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(to), glm::normalize(f)), -1.0f, 1.0f)));
  }

  std::vector<std::string> sounds_;
};

TEST_F(EnemyWalkTest, TheCurrentStageWalksAtItsSpeedAndTurnsTowardThePlayer) {
  const float speed = enemies_->Settings->MoveSpeed;
  std::vector<EnemyRefs*> walkers = Stage(0), idle = Stage(1);
  ASSERT_FALSE(idle.empty());
  // Turn the first walker well away from the player: it must swing back while it walks.
  EnemyRefs* turned = walkers[0];
  turned->transform().SetEulerAngles(turned->transform().eulerAngles() + glm::vec3(0, 70, 0));
  const float offBefore = OffCourse(turned);
  std::vector<glm::vec3> from, idleFrom;
  for (EnemyRefs* e : walkers) from.push_back(e->transform().position());
  for (EnemyRefs* e : idle) idleFrom.push_back(e->transform().position());

  Ticks(60);
  for (size_t i = 0; i < walkers.size(); ++i) {
    EXPECT_TRUE(walkers[i]->isMove);
    EXPECT_NEAR(glm::distance(walkers[i]->transform().position(), from[i]), speed, speed * 0.05f)
        << "one second of walking";
  }
  EXPECT_LT(OffCourse(turned), offBefore * 0.6f) << "turned toward the player";
  for (size_t i = 0; i < idle.size(); ++i) {
    EXPECT_FALSE(idle[i]->isMove);
    EXPECT_EQ(idle[i]->transform().position(), idleFrom[i]) << "later stages stand";
  }

  // A frozen (or shocked) enemy neither turns nor advances; it walks on once thawed.
  EnemyRefs* frozen = walkers[0];
  frozen->isFreeze = true;
  const glm::vec3 at = frozen->transform().position();
  const glm::quat facing = frozen->transform().rotation();
  Ticks(30);
  EXPECT_EQ(frozen->transform().position(), at);
  EXPECT_EQ(frozen->transform().rotation(), facing);
  frozen->isFreeze = false;
  Ticks(10);
  EXPECT_GT(glm::distance(frozen->transform().position(), at), 0.1f);
}

TEST_F(EnemyWalkTest, OnlyALivingEnemyThatTouchesThePlayerEndsTheRun) {
  std::vector<EnemyRefs*> walkers = Stage(0);
  const glm::vec3 player = PlayerAt();
  // A dead body laid against the player: nothing happens.
  EnemyRefs* enemy = walkers[0];
  const glm::vec3 start = enemy->transform().position();
  enemy->healthPoints = 0;
  enemy->isMove = false;
  enemy->transform().SetPosition({player.x, start.y, player.z});
  sounds_.clear();
  Ticks(10);
  EXPECT_EQ(level_->state, EnumLevelState::Running);
  EXPECT_TRUE(std::find(sounds_.begin(), sounds_.end(), "PlayerDead") == sounds_.end());

  // The same enemy alive again, walking in from a few steps away, ends the run and stops the
  // whole stage.
  enemy->transform().SetPosition(start);
  Ticks(2);
  const glm::vec3 near = player + glm::normalize(start - player) * 3.0f;
  enemy->transform().SetPosition({near.x, start.y, near.z});
  enemy->healthPoints = 4;
  enemy->isMove = true;
  ASSERT_TRUE(TickUntil([&] { return level_->state == EnumLevelState::LevelFailed; }, 5.0f));
  EXPECT_EQ(std::count(sounds_.begin(), sounds_.end(), "PlayerDead"), 1);
  for (EnemyRefs* e : walkers) {
    EXPECT_FALSE(e->isMove);
    EXPECT_FALSE(e->animator->GetBool(enemies_->Move));
  }
}

}  // namespace
