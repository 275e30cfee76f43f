// Arrows shot into the sky in the real game scene: the sky object hung under the player, real
// arrow templates released by taps above the horizon, the skills set through the saved record.
// One row per (arrow kind, skill): nothing happens (the arrow flies on), an arrow barrage falls
// on the stage, lightning strikes up to two targets, or day turns to night.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/render/LightningBolt.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/CollisionCatcher.h"
#include "game/env/SkyRefs.h"
#include "game/env/SkySceneTest.h"

namespace skyhits {

enum class Reaction { None, Barrage, Lightning, DayNight };

struct Row {
  EnumArrowType kind;
  bool skill;
  Reaction reaction;
};

const char* KindName(EnumArrowType t) {
  switch (t) {
    case EnumArrowType::Default:
      return "Default";
    case EnumArrowType::Fire:
      return "Fire";
    case EnumArrowType::Ice:
      return "Ice";
    case EnumArrowType::Electro:
      return "Electro";
    case EnumArrowType::Tornado:
      return "Tornado";
    case EnumArrowType::Magic:
      return "Magic";
    case EnumArrowType::Holy:
      return "Holy";
    case EnumArrowType::Dragon:
      return "Dragon";
    case EnumArrowType::Demonic:
      return "Demonic";
    default:
      return "?";
  }
}

bool IsRegular(EnumArrowType t) {
  return t != EnumArrowType::Holy && t != EnumArrowType::Dragon && t != EnumArrowType::Demonic;
}

class SkyHitsTest : public SkySceneTest, public ::testing::WithParamInterface<Row> {};

TEST_P(SkyHitsTest, ArrowIntoTheSky) {
  const Row row = GetParam();
  // Level 13: its first camp holds three plain enemies walking at the player from the start.
  nlohmann::json skills = nlohmann::json::array();
  if (row.skill)
    for (int s = 1; s <= 7; ++s) skills.push_back(s);
  StartGame({{"completeLevelsCount", 12}, {"ActiveArrowSkills", skills}});
  StartRun();
  Load(row.kind);
  ArrowRefs* loaded = arrows_->loadedArrow.get();
  if (IsRegular(row.kind)) {
    EXPECT_EQ(loaded->isFirstSkillActive, row.skill) << "the record's skills reach the arrow";
  } else {
    loaded->isFirstSkillActive = row.skill;  // a reward kind has no skill; a set flag changes nothing
  }

  SkyRefs* sky = env_->Sky.get();
  ASSERT_TRUE(sky && sky->collisionCatcher);
  double hitTime = -1.0;
  sky->collisionCatcher->OnTriggerEnterEvent.Subscribe([&](engine::Collider* c) {
    if (c->gameObject()->GetComponentInParent<ArrowRefs>() && hitTime < 0.0) hitTime = engine::Time::time;
  });
  const std::vector<EnemyRefs*> stage = Living();
  ASSERT_EQ(stage.size(), 3u);
  std::vector<int> health;
  for (EnemyRefs* e : stage) health.push_back(e->healthPoints);
  const bool wasNight = save_->data.isNight;
  const size_t traceStart = trace_.size();

  engine::Ref<ArrowRefs> arrow(Shoot(kSkyTap));
  ASSERT_TRUE(arrow);
  ASSERT_TRUE(TickUntil([&] { return hitTime >= 0.0; }, 3.0f)) << "the arrow never reached the sky";
  // The bolt shows while the strike is on screen.
  bool boltSeen = false;
  for (int i = 0; i < 60; ++i) {
    scene_->Tick(kFrame);
    if (sky->Lightning && sky->Lightning->isVisible()) boltSeen = true;
  }
  Wait(1.0f);

  auto count = [&](const std::string& name) {
    return std::count_if(trace_.begin() + static_cast<long>(traceStart), trace_.end(), [&](const auto& r) {
      return r.value("kind", "") == "channel" && r.value("hub", "") + "." + r.value("channel", "") == name;
    });
  };
  auto sounds = Sounds();
  auto has = [&](const char* s) { return std::find(sounds.begin(), sounds.end(), s) != sounds.end(); };
  int hurt = 0;
  for (size_t i = 0; i < stage.size(); ++i)
    if (stage[i]->healthPoints < health[i]) ++hurt;

  const bool consumed = row.reaction != Reaction::None;
  EXPECT_EQ(arrow->gameObject()->activeSelf(), !consumed) << "a reacting arrow vanishes, any other flies on";
  const auto& active = arrows_->activeArrowsList;
  EXPECT_EQ(std::any_of(active.begin(), active.end(), [&](const auto& r) { return r.get() == arrow.get(); }),
            !consumed);

  EXPECT_EQ(has("DefaultHitSky"), row.reaction == Reaction::Barrage);
  EXPECT_EQ(has("ArrowBarage_1") || has("ArrowBarage_2"), row.reaction == Reaction::Barrage);
  EXPECT_EQ(has("ElectroHitSky"), row.reaction == Reaction::Lightning);
  EXPECT_EQ(count("EnvFeature.OnChangeDayTime"), row.reaction == Reaction::DayNight ? 1 : 0);
  EXPECT_EQ(save_->data.isNight, row.reaction == Reaction::DayNight ? !wasNight : wasNight);
  EXPECT_EQ(boltSeen, row.reaction == Reaction::Lightning);
  switch (row.reaction) {
    case Reaction::None:
      EXPECT_EQ(hurt, 0);
      EXPECT_EQ(count("EnemyFeature.OnGetDamage"), 0);
      break;
    case Reaction::Barrage: {
      // Every enemy of the stage is pushed down and loses exactly 1 point, 0.6 s after the hit.
      EXPECT_EQ(hurt, 3);
      for (size_t i = 0; i < stage.size(); ++i) EXPECT_EQ(stage[i]->healthPoints, health[i] - 1);
      EXPECT_EQ(count("EnemyFeature.OnArrowKinematicReaction"), 3);
      for (const auto& r : trace_) {
        if (r.value("kind", "") == "channel" && r.value("channel", "") == "OnGetDamage") {
          EXPECT_NEAR(r.value("t", 0.0) - hitTime, 0.6, 1.5 * kFrame);
        }
      }
      ASSERT_TRUE(sky->ArrowBarrage);
      // Over the middle of the camp's enemies (the camp's own origin is where the player stands).
      glm::vec3 middle(0.0f);
      for (EnemyRefs* e : stage) middle += e->transform().position() / 3.0f;
      const glm::vec3 above = glm::vec3(middle.x, Stage()->transform().position().y + 10.0f, middle.z);
      // The enemies walked on since it was placed, a metre or two.
      const glm::vec3 at = sky->ArrowBarrage->transform().position();
      EXPECT_NEAR(at.y, above.y, 1e-3f);
      EXPECT_LT(glm::distance(glm::vec2(at.x, at.z), glm::vec2(above.x, above.z)), 3.0f);
      break;
    }
    case Reaction::Lightning:
      // Two of the three (no boss) are struck: each is shocked, which costs a second point.
      EXPECT_EQ(hurt, 2);
      EXPECT_EQ(count("EnemyFeature.OnShockEnemy"), 2);
      EXPECT_EQ(count("EnemyFeature.OnImmunityEnemy"), 0);
      break;
    case Reaction::DayNight:
      EXPECT_EQ(hurt, 0);
      break;
  }
}

std::vector<Row> Rows() {
  std::vector<Row> rows;
  for (EnumArrowType k :
       {EnumArrowType::Default, EnumArrowType::Fire, EnumArrowType::Ice, EnumArrowType::Electro, EnumArrowType::Tornado,
        EnumArrowType::Magic, EnumArrowType::Holy, EnumArrowType::Dragon, EnumArrowType::Demonic})
    for (bool skill : {false, true}) {
      Reaction r = Reaction::None;
      if (skill && k == EnumArrowType::Default) r = Reaction::Barrage;
      if (skill && k == EnumArrowType::Electro) r = Reaction::Lightning;
      if (skill && k == EnumArrowType::Magic) r = Reaction::DayNight;
      rows.push_back({k, skill, r});
    }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Kinds, SkyHitsTest, ::testing::ValuesIn(Rows()), [](const auto& info) {
  return std::string(KindName(info.param.kind)) + (info.param.skill ? "_skill" : "_plain");
});

}  // namespace skyhits
