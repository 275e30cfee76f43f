// Arrows into an explosive barrel with enemies around it at several distances, after 0, 1 and 2
// swellings by magic arrows: who dies, what explodes, OnExplode once per explosion, the sounds;
// and the barrel that swells until it vanishes. Real templates, arrows and physics.
#include <algorithm>

#include "engine/core/Time.h"
#include "engine/physics/Layers.h"
#include "engine/render/ParticleSystem.h"
#include "game/enemy/Ragdoll.h"
#include "game/env/EnvTestScene.h"
#include "game/env/ExplosionRefs.h"
#include "game/env/TornadoRefs.h"

namespace barrel {

// Distances of the enemies' roots from the barrel. The blast reaches an enemy whose own trigger
// (radius 0.4, its lowest point 0.4 above the ground) overlaps the sphere of radius 3 + 0.3 per
// swelling around the barrel's foot: within about 3.38, 3.68 and 3.98 m.
constexpr float kDistances[] = {2.0f, 3.2f, 3.5f, 3.85f, 4.4f};
constexpr int kEnemies = 5;

struct Row {
  EnumArrowType arrow;
  bool skill;
  int swollen;  // magic arrows before this one
  int killed;   // the nearest this many enemies die
  bool exploded;
  std::vector<std::string> sounds;
  EnumTornadoType tornado;
};

class BarrelTest : public EnvTestScene {
 protected:
  struct BarrelLane {
    glm::vec3 at;
    ExplosionRefs* barrel = nullptr;
    EnemyRefs* enemies[kEnemies] = {};
  };
  BarrelLane BuildBarrel(int lane) {
    BarrelLane b;
    b.at = Lane(lane);
    b.barrel = FromTemplate("Barrel", b.at)->GetComponent<ExplosionRefs>();
    // Around it, away from the line the arrows come in on (from -Z).
    for (int k = 0; k < kEnemies; ++k) {
      const float angles[kEnemies] = {30.0f, 75.0f, 120.0f, 245.0f, 300.0f};
      const float a = glm::radians(angles[k]);
      b.enemies[k] = Enemy("Enemy_Default", b.at + kDistances[k] * glm::vec3(std::sin(a), 0.0f, std::cos(a)));
    }
    return b;
  }
  ArrowRefs* ShootBarrel(const BarrelLane& b, EnumArrowType type, bool skill) {
    return Shoot(type, skill, b.at + glm::vec3(0.0f, 0.6f, 0.0f), glm::vec3(0.0f, 0.1f, -1.0f));
  }
};

TEST_F(BarrelTest, EveryArrowKindAgainstABarrelSwollenZeroOneAndTwoTimes) {
  using A = EnumArrowType;
  using T = EnumTornadoType;
  const std::vector<Row> rows = {
      {A::Fire, false, 0, 2, true, {"BarelExplode"}, T::None},
      {A::Fire, true, 1, 3, true, {"BarelExplode"}, T::None},
      {A::Fire, false, 2, 4, true, {"BarelExplode"}, T::None},
      {A::Holy, false, 0, 2, true, {"BarelExplode"}, T::None},
      {A::Holy, false, 2, 4, true, {"BarelExplode"}, T::None},
      {A::Magic, false, 0, 0, false, {"MagicDamage"}, T::None},
      {A::Magic, true, 2, 0, false, {"MagicDamage"}, T::None},
      {A::Default, false, 1, 0, false, {}, T::None},
      {A::Ice, true, 0, 0, false, {}, T::None},
      {A::Electro, false, 0, 0, false, {}, T::None},
      {A::Demonic, false, 0, 0, false, {}, T::None},
      // A tornado arrow with its skill sets off the effect alone (no sound, no OnExplode, nobody
      // hurt) and a fire tornado rises at once; without its skill the barrel stays, and the
      // default tornado turns to fire as its funnel grows into the barrel.
      {A::Tornado, true, 0, 0, true, {"TornadoDefault", "TornadoFire"}, T::Fire},
      {A::Tornado, false, 0, 0, false, {"TornadoDefault", "TornadoFire"}, T::Fire},
  };
  std::vector<BarrelLane> lanes;
  for (size_t i = 0; i < rows.size(); ++i) lanes.push_back(BuildBarrel(static_cast<int>(i)));
  barrelLogic_->InitExplosers();
  Ticks(2);

  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    const BarrelLane& b = lanes[i];
    SCOPED_TRACE(::testing::Message() << "row " << i << ": " << ArrowKey(row.arrow) << (row.skill ? " with skill" : "")
                                      << " swollen " << row.swollen);
    // The slow motion after the last row's explosion runs out first: the swelling runs in game time.
    for (int t = 0; t < 600 && engine::Time::timeScale != 1.0f; ++t) Ticks(1);
    for (int s = 0; s < row.swollen; ++s) {
      ShootBarrel(b, EnumArrowType::Magic, false);
      Ticks(20);  // the swelling's 0.3 s
    }
    ASSERT_EQ(b.barrel->BarrelScale, row.swollen);
    EXPECT_NEAR(b.barrel->transform().localScale().x, 1.0f + 0.2f * static_cast<float>(row.swollen), 1e-4f);
    for (EnemyRefs* e : b.enemies) ASSERT_TRUE(e->isAlive());

    ClearRecords();
    ShootBarrel(b, row.arrow, row.skill);
    Ticks(20);  // a tornado's growth
    for (int k = 0; k < kEnemies; ++k)
      EXPECT_EQ(b.enemies[k]->isAlive(), k >= row.killed) << "enemy at " << kDistances[k] << " m";
    EXPECT_EQ(explodes_, row.exploded && row.arrow != A::Tornado ? 1 : 0) << "OnExplode once per explosion";
    std::vector<std::string> sounds = sounds_, want = row.sounds;
    EXPECT_EQ(sounds, want);
    EXPECT_EQ(b.barrel->Model->activeSelf(), !row.exploded);
    EXPECT_EQ(b.barrel->ExplosionEffect->isPlaying(), row.exploded);
    if (row.exploded) {
      EXPECT_EQ(b.barrel->ExplosionEffect->gameObject()->parent(), b.barrel->gameObject())
          << "the effect outlives the hidden model";
    }
    if (row.arrow == A::Magic) {
      EXPECT_EQ(b.barrel->BarrelScale, row.swollen + 1);
    }
    const std::vector<TornadoRefs*> tornadoes = TornadoesNear(b.at);
    if (row.tornado == T::None) {
      EXPECT_TRUE(tornadoes.empty());
    } else {
      ASSERT_EQ(tornadoes.size(), 1u);
      EXPECT_EQ(tornadoes[0]->Type, row.tornado);
    }
    // The dead are thrown away from the barrel's foot, with the enemy's height + 2 as the rise.
    for (int k = 0; k < row.killed; ++k) {
      EnemyRefs* e = b.enemies[k];
      const glm::vec3 p = e->transform().position();
      const glm::vec3 away = glm::normalize(glm::vec3(p.x - b.at.x, p.y + 2.0f, p.z - b.at.z));
      EXPECT_LT(glm::distance(e->ragdoll->ForceDirection, away), 1e-3f) << "enemy at " << kDistances[k] << " m";
      EXPECT_EQ(e->ragdoll->ForcePower, 4000.0f);
    }
  }
}

// Once gone off, a barrel is no longer there for arrows: the next fire arrow flies through to
// the ground behind it, with no second explosion.
TEST_F(BarrelTest, AnExplodedBarrelIsGoneForLaterArrows) {
  BarrelLane b = BuildBarrel(0);
  barrelLogic_->InitExplosers();
  Ticks(2);
  ShootBarrel(b, EnumArrowType::Fire, false);
  EXPECT_EQ(explodes_, 1);
  Ticks(5);
  ClearRecords();
  ArrowRefs* late = Shoot(EnumArrowType::Fire, false, b.at + glm::vec3(0.0f, 0.6f, 0.0f), glm::vec3(0.0f, 0.3f, -1.0f));
  EXPECT_EQ(explodes_, 0);
  EXPECT_TRUE(sounds_.empty());
  EXPECT_EQ(late->gameObject()->parent()->layer(), engine::Layers::Ground);
}

// Six magic arrows swell a barrel (each widening a later blast by 0.3); the seventh makes it
// shrink to nothing, with no explosion.
TEST_F(BarrelTest, SwollenPastFiveTheNextMagicArrowMakesItVanish) {
  BarrelLane b = BuildBarrel(0);
  barrelLogic_->InitExplosers();
  Ticks(2);
  for (int s = 1; s <= 6; ++s) {
    ShootBarrel(b, EnumArrowType::Magic, false);
    Ticks(20);
    EXPECT_EQ(b.barrel->BarrelScale, s);
  }
  EXPECT_NEAR(b.barrel->transform().localScale().x, 2.2f, 1e-3f);
  ClearRecords();
  ShootBarrel(b, EnumArrowType::Magic, false);
  Ticks(20);
  EXPECT_EQ(b.barrel->BarrelScale, 6);
  EXPECT_NEAR(b.barrel->transform().localScale().x, 0.0f, 1e-4f);
  EXPECT_EQ(explodes_, 0);
  EXPECT_EQ(sounds_, std::vector<std::string>{"MagicDamage"});
  for (EnemyRefs* e : b.enemies) EXPECT_TRUE(e->isAlive());
}

}  // namespace barrel
