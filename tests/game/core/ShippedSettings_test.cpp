// The settings files shipped in assets/: they read without a complaint and agree with each other
// where the game relies on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "game/core/EnumBowType.h"
#include "game/enemy/EnemySettings.h"
#include "game/env/EnvSettings.h"
#include "game/env/SlowMotionSettings.h"
#include "game/level/PlayerSettings.h"
#include "game/services/RateUsSettings.h"
#include "game/tutorial/TutorialSettings.h"
#include "game/weapon/ArrowSettings.h"
#include "game/weapon/BowSettings.h"

namespace {

struct ShippedSettings : ::testing::Test {
  void SetUp() override {
    engine::Assets::ClearAll();
    engine::Assets::SetRoot(QUIVER_SOURCE_ASSETS);
  }
  void TearDown() override {
    engine::Assets::ClearAll();
    engine::Assets::SetRoot("");
  }
  template <class T>
  std::shared_ptr<T> Load(const char* key) {
    engine::LogCapture log;
    auto s = engine::Assets::LoadSettings<T>(key);
    EXPECT_NE(s, nullptr) << key;
    EXPECT_TRUE(log.lines().empty()) << key << ": " << (log.lines().empty() ? "" : log.lines()[0].message);
    return s ? s : std::make_shared<T>();
  }
};

bool SingleBit(uint32_t mask) {
  return mask != 0 && (mask & (mask - 1)) == 0;
}

TEST_F(ShippedSettings, EveryFileReadsCleanly) {
  auto enemy = Load<EnemySettings>("EnemySettings");
  auto env = Load<EnvSettings>("EnvSettings");
  auto arrows = Load<ArrowSettings>("ArrowSettings");
  auto bows = Load<BowSettings>("BowSettings");
  auto player = Load<PlayerSettings>("PlayerSettings");
  auto slow = Load<SlowMotionSettings>("SlowMotionSettings");
  Load<RateUsSettings>("RateUsSettings");
  Load<TutorialSettings>("TutorialSettings");

  for (uint32_t mask : {enemy->EnemyLayer, enemy->RagdollLayer, env->GroundLayer, env->WaterLayer, env->BarelLayer,
                        env->TornadoLayer, env->SkyLayer, env->MeteorLayer, arrows->ArrowLayer})
    EXPECT_TRUE(SingleBit(mask)) << mask;
  EXPECT_GT(player->MoveSpeed, 0.0f);
  EXPECT_GT(slow->intensivity, 0.0f);
  EXPECT_LT(slow->intensivity, 1.0f);
  EXPECT_EQ(bows->BowList.size(), 6u);  // one per EnumBowType
  EXPECT_GE(enemy->HolyEffects.size(), 2u);
}

TEST_F(ShippedSettings, ArrowTablesAndTutorialPointsAgree) {
  auto arrows = Load<ArrowSettings>("ArrowSettings");
  auto tutorial = Load<TutorialSettings>("TutorialSettings");
  const auto& open = arrows->ArrowsOpenLevels;

  // Slots 0 and 1 are open from the start; each later slot has its level, in ascending order.
  EXPECT_EQ(arrows->ArrowsPrefabs.size(), open.size() + 2);
  EXPECT_TRUE(std::is_sorted(open.begin(), open.end()));
  EXPECT_EQ(arrows->RewardedArrowPrefabs.size(), arrows->RewardedArrowTypes.size());

  // Every regular arrow's skill is described once.
  for (int skill = 1; skill <= 7; ++skill)
    EXPECT_EQ(std::count_if(arrows->SkillsData.begin(), arrows->SkillsData.end(),
                            [&](const SkillData& d) { return static_cast<int>(d.Type) == skill; }),
              1)
        << skill;

  // The steps that teach a new kind run when that kind opens: Ice, Electro, Tornado, Magic and
  // Universe at slots 1, 4, 5, 6 and 7.
  ASSERT_EQ(tutorial->tutorialLevels.size(), 8u);
  ASSERT_EQ(open.size(), 5u);
  EXPECT_EQ(tutorial->tutorialLevels[0], 0);
  EXPECT_EQ(tutorial->tutorialLevels[1], open[0]);
  EXPECT_EQ(tutorial->tutorialLevels[4], open[1]);
  EXPECT_EQ(tutorial->tutorialLevels[5], open[2]);
  EXPECT_EQ(tutorial->tutorialLevels[6], open[3]);
  EXPECT_EQ(tutorial->tutorialLevels[7], open[4]);
}

}  // namespace
