// Haptics in the real game scene, read from the trace's "haptic" records: requests and trains
// give their pulses only while VibrateOn is set (the trains keep their time meanwhile), the lobby
// switch flips and saves the flag with one light pulse when turned on, a shock's train spans
// 1.5 s of game time (3 s of real time at half speed), an explosion is one heavy impact, and the
// player's walk gives a light pulse every 0.35 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AutoplayBot.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/Prefs.h"
#include "game/core/EnvFeature.h"
#include "game/core/VibroFeature.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/EnemyStageRefs.h"
#include "game/feedback/IconSwitchRefs.h"
#include "game/level/GameSceneTest.h"
#include "game/level/PlayerRefs.h"

namespace {

struct Pulse {
  std::string impact;
  int64_t frame;
  double gameTime;
};

class VibroTest : public GameSceneTest {
 protected:
  void SetUp() override {
    engine::Trace::SetSink([this](const engine::OrderedJson& r) {
      if (r["kind"] == "haptic") pulses_.push_back({r["impact"], r["frame"], r["t"]});
    });
    StartGame(2);
    vibro_ = scene_->Find<VibroFeature>();
    env_ = scene_->Find<EnvFeature>();
    ASSERT_TRUE(vibro_ && env_);
    ASSERT_TRUE(TickUntil([&] { return spawns_ == 1; }, 10.0f));
    pulses_.clear();
  }
  void TearDown() override {
    engine::Trace::SetSink(nullptr);
    GameSceneTest::TearDown();
  }
  int Count(const char* impact) const {
    int n = 0;
    for (const Pulse& p : pulses_) n += p.impact == impact;
    return n;
  }
  EnemyRefs* AnEnemy() { return enemies_->stagesList.at(0)->enemies.at(0).get(); }

  VibroFeature* vibro_ = nullptr;
  EnvFeature* env_ = nullptr;
  std::vector<Pulse> pulses_;
};

TEST_F(VibroTest, WithHapticsOffNothingPulsesButTheTrainsKeepTheirTime) {
  save_->data.VibrateOn = false;
  const double t0 = engine::Time::time;
  vibro_->OnVibrateLight.Raise();
  vibro_->OnVibrateMedium.Raise();
  vibro_->OnVibrateHard.Raise();
  env_->OnExplode.Raise();
  env_->OnWaterFreeze.Raise();
  env_->OnWaterElectro.Raise();  // the long train: 15 pulses over 1.5 s
  // Game time: the explosion's slow motion stretches the trains.
  ASSERT_TRUE(TickUntil([&] { return engine::Time::time - t0 >= 0.55; }, 3.0f));
  EXPECT_TRUE(pulses_.empty());
  // Turned on halfway, the long train goes on where its clock stands: its pulses 7 to 15 (the
  // short train of the frozen water has ended).
  save_->data.VibrateOn = true;
  TickUntil([] { return false; }, 2.0f);
  EXPECT_EQ(Count("light"), 9);
  EXPECT_EQ(pulses_.size(), 9u);
}

TEST_F(VibroTest, TheLobbySwitchFlipsAndSavesTheFlagWithOnePulseWhenTurnedOn) {
  IconSwitchRefs* icon = vibro_->Icon.get();
  ASSERT_TRUE(icon && icon->OnImage && icon->OffImage);
  ASSERT_TRUE(save_->data.VibrateOn);
  EXPECT_TRUE(icon->OnImage->enabled());
  EXPECT_FALSE(icon->OffImage->enabled());

  Click("vibroIcon");
  EXPECT_FALSE(save_->data.VibrateOn);
  EXPECT_FALSE(icon->OnImage->enabled());
  EXPECT_TRUE(icon->OffImage->enabled());
  EXPECT_TRUE(pulses_.empty()) << "turning haptics off gives no pulse";

  Click("vibroIcon");
  EXPECT_TRUE(save_->data.VibrateOn);
  EXPECT_TRUE(icon->OnImage->enabled());
  EXPECT_EQ(Count("light"), 1) << "turning haptics on gives one light pulse";
  EXPECT_EQ(pulses_.size(), 1u);

  Click("vibroIcon");
  session_.Quit();  // the record is saved when the game quits
  const auto saved = nlohmann::json::parse(engine::Prefs::GetString("StoredData"), nullptr, false);
  ASSERT_TRUE(saved.is_object());
  EXPECT_EQ(saved.value("VibrateOn", true), false);
}

TEST_F(VibroTest, AShockSpansOneAndAHalfGameSecondsAndAnExplosionIsOneHeavyImpact) {
  engine::Time::timeScale = 0.5f;
  const int64_t frame0 = engine::Time::frameCount;
  enemies_->OnShockEnemy.Raise(AnEnemy(), 1.5f);
  TickUntil([] { return false; }, 4.0f);
  ASSERT_EQ(Count("light"), 15);
  EXPECT_EQ(pulses_.front().frame, frame0) << "the first pulse at once";
  // 15 pulses 0.1 s of game time apart: the last 1.4 s after the first, 2.8 s of real time.
  EXPECT_NEAR(pulses_.back().gameTime - pulses_.front().gameTime, 1.4, 0.02);
  EXPECT_NEAR((pulses_.back().frame - pulses_.front().frame) * kFrame, 2.8, 0.04);
  engine::Time::timeScale = 1.0f;

  pulses_.clear();
  enemies_->OnFreezeEnemy.Raise(AnEnemy(), true);
  TickUntil([] { return false; }, 1.0f);
  EXPECT_EQ(Count("light"), 5) << "freezing: five pulses";

  pulses_.clear();
  env_->OnExplode.Raise();
  TickUntil([] { return false; }, 1.0f);
  EXPECT_EQ(Count("heavy"), 1);
  EXPECT_EQ(pulses_.size(), 1u);
}

TEST_F(VibroTest, ThePlayersWalkPulsesEveryThirdOfASecondUntilTheNextStop) {
  Click("lobbyView.StartButton");
  // Clear the first camp, as arrows would; the player walks on to the next stop.
  for (auto& e : enemies_->stagesList.at(0)->enemies) {
    if (!e || !e->isAlive()) continue;
    e->healthPoints = 0;
    enemies_->OnDeadEnemy.Raise();
  }
  PlayerRefs* player = player_->player.get();
  ASSERT_TRUE(player);
  pulses_.clear();
  double walkStart = -1, walkEnd = -1;
  for (int i = 0; i < 60 * 60 && walkEnd < 0; ++i) {
    scene_->Tick(kFrame);
    if (player->isMove && walkStart < 0) walkStart = engine::Time::time;
    if (!player->isMove && walkStart >= 0) walkEnd = engine::Time::time;
  }
  ASSERT_GT(walkEnd, walkStart) << "the player walks to the next stop";
  pulses_.erase(std::remove_if(pulses_.begin(), pulses_.end(), [](const Pulse& p) { return p.impact != "light"; }),
                pulses_.end());
  const int expected = static_cast<int>((walkEnd - walkStart) / 0.35);
  EXPECT_NEAR(static_cast<int>(pulses_.size()), expected, 1);
  const size_t during = pulses_.size();
  TickUntil([] { return false; }, 1.0f);
  EXPECT_EQ(pulses_.size(), during) << "no pulse once the player stands";
}

}  // namespace
