// Slow motion in the real game scene: a head shot (a real arrow, tapped at a walking enemy's
// head) drops the time scale to intensivity for slowTimeLenght seconds of game time, that is
// slowTimeLenght / intensivity real seconds, then a 0.1 s tween brings it back; a second trigger
// during the slow motion does not lengthen it; an explosion gives one slow motion.
#include <gtest/gtest.h>

#include <string>

#include "app/AutoplayBot.h"
#include "app/BotVerbs.h"
#include "app/Scenario.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "game/core/BowFeature.h"
#include "game/core/EnvFeature.h"
#include "game/enemy/EnemyRefs.h"
#include "game/level/GameSceneTest.h"

namespace {

class SlowMotionTest : public GameSceneTest {
 protected:
  void SetUp() override {
    scenario_.settings = {{"SlowMotionSettings", {{"intensivity", 0.25}, {"slowTimeLenght", 0.5}}}};
    StartGame(3, &scenario_);
    ASSERT_TRUE(TickUntil([&] { return spawns_ == 1; }, 10.0f));
    Click("lobbyView.StartButton");
    enemies_->OnHeadShot.Subscribe([this] {
      ++headShots_;
      shotAtReal_ = engine::Time::unscaledTime;
      shotAtGame_ = engine::Time::time;
    });
  }
  // Ticks until the time scale is back at 1; the real and game seconds from the trigger to the
  // first frame of the return (the scale above intensivity) and to normal speed.
  struct Span {
    double realToReturn = -1, gameToReturn = -1, realToNormal = -1, gameToNormal = -1;
  };
  Span FollowSlowMotion(double fromReal, double fromGame) {
    Span s;
    for (int i = 0; i < 600; ++i) {
      scene_->Tick(kFrame);
      const float scale = engine::Time::timeScale;
      if (s.realToReturn < 0 && scale > 0.25f + 1e-4f) {
        // The frame that raised the scale ran at the old scale: its start is the routine's end.
        s.realToReturn = engine::Time::unscaledTime - kFrame - fromReal;
        s.gameToReturn = engine::Time::time - engine::Time::deltaTime - fromGame;
      }
      if (scale >= 1.0f) {
        s.realToNormal = engine::Time::unscaledTime - fromReal;
        s.gameToNormal = engine::Time::time - fromGame;
        break;
      }
    }
    return s;
  }
  app::Scenario scenario_;
  int headShots_ = 0;
  double shotAtReal_ = 0, shotAtGame_ = 0;
};

TEST_F(SlowMotionTest, AHeadShotSlowsTheGameForTwoRealSeconds) {
  BowFeature* bow = scene_->Find<BowFeature>();
  ASSERT_TRUE(TickUntil([&] { return bow->isLoaded; }, 3.0f));
  EnemyRefs* enemy = app::AutoplayBot::LivingEnemy(*scene_, 0);
  ASSERT_TRUE(enemy);
  glm::vec2 tap;
  std::string why;
  ASSERT_TRUE(app::LeadTap(*scene_, *enemy, RagdollPartType::Head, tap, why)) << why;
  engine::Input::Tap(tap);
  ASSERT_TRUE(TickUntil([&] { return headShots_ > 0; }, 2.0f)) << "the arrow meets the walking enemy's head";
  EXPECT_EQ(headShots_, 1);
  EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.25f);

  const Span s = FollowSlowMotion(shotAtReal_, shotAtGame_);
  EXPECT_NEAR(s.realToReturn, 2.0, 1.5 * kFrame) << "0.5 s of game time at a quarter of the speed";
  EXPECT_NEAR(s.gameToReturn, 0.5, 1.5 * kFrame * 0.25);
  ASSERT_GT(s.realToNormal, 0.0) << "normal speed returns";
  EXPECT_NEAR(s.gameToNormal - s.gameToReturn, 0.1, 1.5 * kFrame) << "the return is a 0.1 s tween in game time";
  EXPECT_LT(s.realToNormal - s.realToReturn, 0.4);
}

TEST_F(SlowMotionTest, ASecondTriggerDuringTheSlowMotionEndsItAtTheFirstRoutinesEnd) {
  TickUntil([] { return false; }, 0.5f);
  const double real0 = engine::Time::unscaledTime, game0 = engine::Time::time;
  enemies_->OnHeadShot.Raise();
  EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.25f);
  ASSERT_TRUE(TickUntil([&] { return engine::Time::time - game0 >= 0.2 - 1e-6; }, 2.0f));
  scene_->Find<EnvFeature>()->OnExplode.Raise();  // a barrel goes up 0.2 s later
  EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.25f);

  const Span s = FollowSlowMotion(real0, game0);
  EXPECT_NEAR(s.gameToReturn, 0.5, 1.5 * kFrame * 0.25) << "not 0.7: the first routine's tween ends it";
  EXPECT_NEAR(s.realToReturn, 2.0, 1.5 * kFrame);
  // The second routine ends its wait at 0.7 s of game time and finds normal speed.
  TickUntil([] { return false; }, 1.0f);
  EXPECT_FLOAT_EQ(engine::Time::timeScale, 1.0f);
}

}  // namespace
