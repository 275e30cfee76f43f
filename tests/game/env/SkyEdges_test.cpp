// The sky's edge cases in the real game scene: who the lightning strikes with and without a
// walking boss, an enemy immune to electro arrows under the bolt, a barrage over dead enemies
// and a walking boss, two magic arrows in a row, and the weather the player carries.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Time.h"
#include "engine/render/RenderSettings.h"
#include "game/core/BossFeature.h"
#include "game/core/CollisionCatcher.h"
#include "game/enemy/BossRefs.h"
#include "game/env/DayNightChangeLogic.h"
#include "game/env/SkyRefs.h"
#include "game/env/SkySceneTest.h"
#include "game/level/LevelRefs.h"

namespace skyedges {

class SkyEdgesTest : public SkySceneTest {
 protected:
  // Level 13 with every skill; its first camp holds three plain enemies.
  void SetUp() override {
    nlohmann::json skills = {1, 2, 3, 4, 5, 6, 7};
    StartGame({{"completeLevelsCount", 12}, {"ActiveArrowSkills", skills}});
    StartRun();
    boss_ = scene_->Find<BossFeature>();
    ASSERT_TRUE(boss_);
    ASSERT_EQ(Living().size(), 3u);
  }
  // A boss walking at the player, as a boss level has one.
  BossRefs* AddWalkingBoss() {
    engine::SceneObject* tmpl = engine::Assets::GetTemplate("Boss");
    EXPECT_TRUE(tmpl);
    engine::SceneObject* o =
        scene_->Instantiate(*tmpl, level_->level->gameObject(),
                            Living()[0]->transform().position() + glm::vec3(3, 0, 0), glm::quat(1, 0, 0, 0));
    BossRefs* boss = o->GetComponent<BossRefs>();
    boss->isMove = true;
    boss_->boss = boss;
    return boss;
  }
  void Kill(EnemyRefs* e) {
    e->healthPoints = 0;
    enemies_->OnGetDamage.Raise(e, glm::vec3(0.0f));
  }
  // Shoots a skilled arrow of this kind into the sky and lets the strike play out.
  void SkyShot(EnumArrowType kind, float after = 1.5f) {
    Load(kind);
    Shoot(kSkyTap);
    Wait(after);
  }
  int Count(const std::string& name, size_t from = 0) const {
    int n = 0;
    for (size_t i = from; i < trace_.size(); ++i) {
      const auto& r = trace_[i];
      if (r.value("kind", "") == "channel" && r.value("hub", "") + "." + r.value("channel", "") == name) ++n;
    }
    return n;
  }
  BossFeature* boss_ = nullptr;
};

TEST_F(SkyEdgesTest, LightningStrikesAWalkingBossFirstAndThenOneEnemy) {
  BossRefs* boss = AddWalkingBoss();
  const int bossHealth = boss->heathPoints;
  int shocks = 0;
  boss_->OnShockBoss.Subscribe([&](BossRefs* b) {
    EXPECT_EQ(b, boss);
    ++shocks;
  });
  SkyShot(EnumArrowType::Electro);
  // One point from the strike, one more from the shock it sets off on the boss.
  EXPECT_EQ(boss->heathPoints, bossHealth - 2);
  EXPECT_EQ(shocks, 1);
  EXPECT_EQ(Count("EnemyFeature.OnShockEnemy"), 1);
}

TEST_F(SkyEdgesTest, LightningOnASingleLivingEnemyStrikesIt) {
  std::vector<EnemyRefs*> living = Living();
  Kill(living[0]);
  Kill(living[1]);
  const int health = living[2]->healthPoints;
  SkyShot(EnumArrowType::Electro);
  EXPECT_EQ(Count("EnemyFeature.OnShockEnemy"), 1);
  EXPECT_LT(living[2]->healthPoints, health);
}

TEST_F(SkyEdgesTest, AnElectroImmuneEnemyLosesOnePointShowsImmunityAndGetsTheDeathCheck) {
  std::vector<EnemyRefs*> living = Living();
  Kill(living[1]);
  Kill(living[2]);
  EnemyRefs* immune = living[0];
  immune->type = EnumEnemyType::Electro;
  const int health = immune->healthPoints;
  std::vector<EnemyRefs*> damaged;
  enemies_->OnGetDamage.Subscribe([&](EnemyRefs* e, glm::vec3) { damaged.push_back(e); });
  SkyShot(EnumArrowType::Electro);
  EXPECT_EQ(immune->healthPoints, health - 1);
  EXPECT_EQ(Count("EnemyFeature.OnImmunityEnemy"), 1);
  EXPECT_EQ(Count("EnemyFeature.OnShockEnemy"), 0);
  EXPECT_EQ(std::count(damaged.begin(), damaged.end(), immune), 1);
}

TEST_F(SkyEdgesTest, ABarrageOnlyPushesTheDeadAndHurtsAWalkingBoss) {
  std::vector<EnemyRefs*> living = Living();
  Kill(living[0]);
  BossRefs* boss = AddWalkingBoss();
  const int bossHealth = boss->heathPoints;
  int bossHits = 0;
  boss_->OnBossGetDamage.Subscribe([&](BossRefs*) { ++bossHits; });
  const size_t from = trace_.size();
  SkyShot(EnumArrowType::Default);
  EXPECT_EQ(living[0]->healthPoints, 0) << "the dead stay at 0";
  EXPECT_EQ(Count("EnemyFeature.OnArrowKinematicReaction", from), 3) << "the dead are pushed too";
  EXPECT_EQ(Count("EnemyFeature.OnGetDamage", from), 2) << "only the living are hurt";
  EXPECT_EQ(boss->heathPoints, bossHealth - 1);
  EXPECT_EQ(bossHits, 1);
}

TEST_F(SkyEdgesTest, TwoMagicArrowsReturnToTheStartingTimeOfDayEachSwappingTheSkyHalfway) {
  const EnvSettings& s = *env_->Settings;
  const engine::MaterialPtr day = DayNightChangeLogic::SkyBoxByKey(s.DaySkyBox);
  const engine::MaterialPtr night = DayNightChangeLogic::SkyBoxByKey(s.NightSkyBox);
  ASSERT_TRUE(day && night && day != night);
  EXPECT_EQ(engine::RenderSettings::skybox, day);
  for (const auto& [next, isNight] : {std::pair{night, true}, std::pair{day, false}}) {
    const engine::MaterialPtr box = next;  // a lambda below takes it
    double hit = -1.0;
    env_->OnChangeDayTime.Subscribe([&](engine::Transform*) {
      if (hit < 0.0) hit = engine::Time::time;
    });
    Load(EnumArrowType::Magic);
    Shoot(kSkyTap);
    ASSERT_TRUE(TickUntil([&] { return hit >= 0.0; }, 3.0f));
    EXPECT_EQ(save_->data.isNight, isNight) << "the record flips at the hit";
    EXPECT_NE(engine::RenderSettings::skybox, box) << "the old sky stays until the midpoint";
    ASSERT_TRUE(TickUntil([&] { return engine::RenderSettings::skybox == box; }, 2.0f));
    EXPECT_NEAR(engine::Time::time - hit, 0.6, 1.5 * kFrame);
    // The fog fades over the whole change and ends on the new time of day's colour.
    Wait(0.8f);
    const glm::vec4 fog = isNight ? s.NightFogColor : s.DayFogColor;
    EXPECT_LT(glm::distance(engine::RenderSettings::fogColor, fog), 1e-3f);
    EXPECT_TRUE(env_->Sky->SkyBoxHiderMask->activeSelf());
    EXPECT_LT(env_->Sky->SkyBoxHiderMask->transform().localScale().x, 1e-3f) << "the mask has shrunk away";
  }
  std::vector<std::string> tracks;
  for (const auto& r : Records("track")) tracks.push_back(r.value("track", ""));
  ASSERT_GE(tracks.size(), 2u);
  EXPECT_EQ(tracks[tracks.size() - 2], "Night_Default");
  EXPECT_EQ(tracks.back(), "Default");
}

TEST_F(SkyEdgesTest, MagicArrowsInWaterSwapTheWeatherOffAndOnAgain) {
  auto& weathers = env_->Weathers;
  auto& alternatives = env_->WeathersAltrnative;
  ASSERT_EQ(weathers.size(), 3u);
  ASSERT_FALSE(alternatives.empty());
  weathers[1]->SetActive(true);
  auto activeAlternatives = [&] {
    return std::count_if(alternatives.begin(), alternatives.end(), [](const auto& w) { return w->activeSelf(); });
  };
  // The water raises this when a magic arrow lands in it.
  env_->OnWaterHittingMagicArrow.Raise();
  EXPECT_EQ(activeAlternatives(), 1);
  EXPECT_TRUE(std::none_of(weathers.begin(), weathers.end(), [](const auto& w) { return w->activeSelf(); }));
  env_->OnWaterHittingMagicArrow.Raise();
  EXPECT_EQ(activeAlternatives(), 0);
  EXPECT_TRUE(std::none_of(weathers.begin(), weathers.end(), [](const auto& w) { return w->activeSelf(); }))
      << "the normal weather does not come back";
  env_->OnWaterHittingMagicArrow.Raise();
  EXPECT_EQ(activeAlternatives(), 1);
  // A shown weather is a real particle effect, snowing or raining in front of the player.
  Wait(1.0f);
  for (const auto& w : alternatives)
    if (w->activeSelf()) {
      EXPECT_GT(w->GetComponent<engine::ParticleSystem>()->particleCount(), 10);
    }
}

// The second weather comes on at levels whose completed count leaves 2 after division by 4
// (three weathers); the others stay off.
class WeatherLevelsTest : public SkySceneTest, public ::testing::WithParamInterface<int> {};

TEST_P(WeatherLevelsTest, RainComesOnAtCompletedCountsTwoSixTen) {
  const int completed = GetParam();
  StartGame({{"completeLevelsCount", completed}});
  ASSERT_EQ(env_->Weathers.size(), 3u);
  EXPECT_EQ(env_->Weathers[1]->name(), "Rain");
  EXPECT_EQ(env_->Weathers[1]->activeSelf(), completed % 4 == 2);
  EXPECT_FALSE(env_->Weathers[0]->activeSelf());
  EXPECT_FALSE(env_->Weathers[2]->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Completed, WeatherLevelsTest, ::testing::Values(0, 1, 2, 3, 5, 6, 10));

}  // namespace skyedges
