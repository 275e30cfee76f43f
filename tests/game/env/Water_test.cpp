// Arrows into a pool with four enemies of every element standing in it, and one beside it: what
// each arrow kind (skill on and off) does to whom, to the pool, which channels go out and the
// sounds in order. Real templates, arrows and physics in the real game scene.
#include <algorithm>

#include "engine/core/Tween.h"
#include "engine/physics/Layers.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/env/EnvTestScene.h"
#include "game/env/TornadoRefs.h"
#include "game/env/WaterRefs.h"

namespace water {

enum class Pool { Stays, Vanishes };

struct Row {
  EnumArrowType arrow;
  bool skill;
  // Effects on the Default, Fire, Ice and Electro enemies standing in the pool.
  const char* d;
  const char* f;
  const char* i;
  const char* e;
  Pool pool;
  std::vector<std::string> channels;
  std::vector<std::string> sounds;  // in order, over the frames of the contact
  EnumTornadoType tornado;          // what rises in the lane (None: nothing)
};

class WaterTest : public EnvTestScene {
 protected:
  struct PoolLane {
    glm::vec3 at;
    WaterRefs* water = nullptr;
    EnemyRefs* enemies[4] = {};
    EnemyRefs* beside = nullptr;
  };
  // A pool with four enemies at its far edge and one on dry ground beside it.
  PoolLane BuildPool(int lane) {
    PoolLane p;
    p.at = Lane(lane);
    p.water = FromTemplate("Water", p.at)->GetComponent<WaterRefs>();
    const char* keys[] = {"Enemy_Default", "Enemy_Fire", "Enemy_Ice", "Enemy_Electro"};
    for (int k = 0; k < 4; ++k)
      p.enemies[k] = Enemy(keys[k], p.at + glm::vec3(-2.4f + 1.6f * static_cast<float>(k), 0.0f, 2.5f));
    p.beside = Enemy("Enemy_Default", p.at + glm::vec3(6.5f, 0.0f, 2.5f));
    return p;
  }
  // Aimed at the near side of the pool, coming down at 45 degrees.
  ArrowRefs* ShootPool(const PoolLane& p, EnumArrowType type, bool skill) {
    return Shoot(type, skill, p.at + glm::vec3(0.0f, 0.0f, -2.5f), glm::vec3(0.0f, 1.0f, -1.0f));
  }
  static bool Listed(const WaterRefs* w, const EnemyRefs* e) {
    return std::any_of(w->EnemiesInWater.begin(), w->EnemiesInWater.end(),
                       [e](const engine::Ref<EnemyRefs>& r) { return r.get() == e; });
  }
};

TEST_F(WaterTest, EveryArrowKindAgainstAPoolWithEnemiesInIt) {
  using A = EnumArrowType;
  using T = EnumTornadoType;
  const std::vector<Row> rows = {
      {A::Default, false, "", "", "", "", Pool::Stays, {}, {"WaterBlob"}, T::None},
      {A::Default, true, "", "", "", "", Pool::Stays, {}, {"WaterBlob"}, T::None},
      {A::Fire, false, "", "", "", "", Pool::Stays, {}, {"WaterBlob"}, T::None},
      {A::Fire, true, "", "", "", "", Pool::Stays, {}, {"WaterBlob"}, T::None},
      // Ice: the pool whitens; a fire enemy freezes to death, an ice enemy is immune; each
      // freeze plays its own IceDamage after the pool's.
      {A::Ice,
       false,
       "freeze",
       "firefreeze",
       "",
       "freeze",
       Pool::Stays,
       {"OnWaterFreeze"},
       {"WaterBlob", "IceDamage", "IceDamage", "IceDamage", "IceDamage"},
       T::None},
      {A::Ice,
       true,
       "freeze",
       "firefreeze",
       "",
       "freeze",
       Pool::Stays,
       {"OnWaterFreeze"},
       {"WaterBlob", "IceDamage", "IceDamage", "IceDamage", "IceDamage"},
       T::None},
      // Electro: three shocks (the electro enemy is immune), n + 1 sounds.
      {A::Electro,
       false,
       "shock",
       "shock",
       "shock",
       "",
       Pool::Stays,
       {"OnWaterElectro"},
       {"WaterBlob", "ElectroDamage", "ElectroDamage", "ElectroDamage", "ElectroDamage"},
       T::None},
      {A::Electro,
       true,
       "shock",
       "shock",
       "shock",
       "",
       Pool::Stays,
       {"OnWaterElectro"},
       {"WaterBlob", "ElectroDamage", "ElectroDamage", "ElectroDamage", "ElectroDamage"},
       T::None},
      // Holy: the beam for every living enemy in it, whatever its element; no sound of its own.
      {A::Holy, false, "holybeam", "holybeam", "holybeam", "holybeam", Pool::Stays, {}, {"WaterBlob"}, T::None},
      // Magic: the pool vanishes, and says so once.
      {A::Magic, false, "", "", "", "", Pool::Vanishes, {"OnWaterHittingMagicArrow"}, {"WaterBlob"}, T::None},
      {A::Magic, true, "", "", "", "", Pool::Vanishes, {"OnWaterHittingMagicArrow"}, {"WaterBlob"}, T::None},
      // Tornado: without its skill the pool stays and a default tornado rises on the ground below
      // the arrow, turning to ice as its funnel touches the pool; with it the pool vanishes into
      // an ice tornado at once, with no channel.
      {A::Tornado, false, "", "", "", "", Pool::Stays, {}, {"TornadoDefault", "TornadoIce", "WaterBlob"}, T::Ice},
      {A::Tornado, true, "", "", "", "", Pool::Vanishes, {}, {"TornadoDefault", "TornadoIce", "WaterBlob"}, T::Ice},
      {A::Demonic, false, "", "", "", "", Pool::Stays, {}, {"WaterBlob"}, T::None},
  };

  std::vector<PoolLane> pools;
  for (size_t i = 0; i < rows.size(); ++i) pools.push_back(BuildPool(static_cast<int>(i)));
  waterLogic_->InitWater();  // as at a level spawn: the pools are in the level now
  Ticks(3);                  // the enemies' own triggers meet the water
  for (const PoolLane& p : pools) {
    ASSERT_EQ(p.water->EnemiesInWater.size(), 4u);
    for (EnemyRefs* e : p.enemies) EXPECT_TRUE(Listed(p.water, e));
    EXPECT_FALSE(Listed(p.water, p.beside));
  }

  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    const PoolLane& p = pools[i];
    SCOPED_TRACE(::testing::Message() << "row " << i << ": " << ArrowKey(row.arrow)
                                      << (row.skill ? " with skill" : ""));
    ClearRecords();
    const glm::vec4 colour = p.water->waterRenderer->material()->GetColor("_BaseColor");
    ShootPool(p, row.arrow, row.skill);

    const char* expected[] = {row.d, row.f, row.i, row.e};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(EffectsOf(p.enemies[k]), expected[k]) << "enemy " << k;
    EXPECT_EQ(EffectsOf(p.beside), "") << "the enemy beside the pool";
    EXPECT_EQ(channels_, row.channels);
    std::vector<std::string> sounds = sounds_, want = row.sounds;
    // A tornado arrow's contact is handled by the arrow (its tornado) and by the pool, in the
    // order the physics reports them: only each side's own order is fixed.
    if (row.arrow == A::Tornado) {
      std::sort(sounds.begin(), sounds.end());
      std::sort(want.begin(), want.end());
    }
    EXPECT_EQ(sounds, want);
    EXPECT_TRUE(p.water->splashEffect->isPlaying()) << "every arrow splashes";
    EXPECT_LT(glm::distance(p.water->splashEffect->transform().position(), p.at + glm::vec3(0, 0, -2.5f)), 0.6f)
        << "where the arrow went in";
    EXPECT_EQ(p.water->shockEffect->isPlaying(), row.arrow == A::Electro);
    EXPECT_EQ(p.water->waterCollider->enabled(), row.pool == Pool::Stays);

    Ticks(70);  // past the pool's 1 s shrink and whitening
    const std::vector<TornadoRefs*> tornadoes = TornadoesNear(p.at);
    if (row.tornado == T::None) {
      EXPECT_TRUE(tornadoes.empty());
    } else {
      ASSERT_EQ(tornadoes.size(), 1u);
      EXPECT_EQ(tornadoes[0]->Type, row.tornado);
    }
    if (row.pool == Pool::Vanishes) {
      EXPECT_NEAR(p.water->transform().localScale().x, 0.0f, 1e-4f);
    } else {
      EXPECT_GT(p.water->transform().localScale().x, 0.99f);
    }
    const glm::vec4 now = p.water->waterRenderer->material()->GetColor("_BaseColor");
    if (row.arrow == A::Ice) {
      EXPECT_LT(glm::distance(now, glm::vec4(1.0f)), 1e-4f) << "frozen white";
    } else {
      EXPECT_EQ(now, colour);
    }
  }
}

// A pool's later life: a frozen pool still reacts, a vanished one no longer does; the dead and
// those carried by a tornado are left alone; an enemy listed twice is frozen twice.
TEST_F(WaterTest, FrozenPoolsStillReactVanishedOnesDoNot) {
  PoolLane p = BuildPool(0);
  waterLogic_->InitWater();
  Ticks(3);
  EnemyRefs* d = p.enemies[0];
  EnemyRefs* fire = p.enemies[1];
  EnemyRefs* electro = p.enemies[3];
  // Its own trigger switched off and on while standing in the pool: entered twice, never left.
  d->collisionCatcher->gameObject()->GetComponent<engine::Collider>()->SetEnabled(false);
  Ticks(2);
  d->collisionCatcher->gameObject()->GetComponent<engine::Collider>()->SetEnabled(true);
  Ticks(2);
  EXPECT_EQ(std::count_if(p.water->EnemiesInWater.begin(), p.water->EnemiesInWater.end(),
                          [d](const engine::Ref<EnemyRefs>& r) { return r.get() == d; }),
            2);
  fire->healthPoints = 0;       // dead, still standing in it
  electro->isOnTornado = true;  // held by a tornado

  ClearRecords();
  ShootPool(p, EnumArrowType::Ice, false);
  EXPECT_EQ(EffectsOf(d), "freeze,freeze");
  EXPECT_EQ(EffectsOf(fire), "");
  EXPECT_EQ(EffectsOf(electro), "");
  EXPECT_EQ(channels_, std::vector<std::string>{"OnWaterFreeze"});

  ClearRecords();
  ShootPool(p, EnumArrowType::Electro, false);  // frozen, the pool still conducts
  EXPECT_EQ(channels_, std::vector<std::string>{"OnWaterElectro"});
  EXPECT_EQ(EffectsOf(p.enemies[2]), "shock");

  ClearRecords();
  ShootPool(p, EnumArrowType::Magic, false);
  EXPECT_EQ(channels_, std::vector<std::string>{"OnWaterHittingMagicArrow"});
  Ticks(70);
  ClearRecords();
  // Gone: the next arrow flies through where it was and sticks in the ground below.
  ArrowRefs* late = ShootPool(p, EnumArrowType::Ice, false);
  EXPECT_TRUE(channels_.empty());
  EXPECT_TRUE(sounds_.empty());
  EXPECT_EQ(late->gameObject()->parent()->layer(), engine::Layers::Ground);
}

}  // namespace water
