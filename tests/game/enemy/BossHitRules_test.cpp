// The boss's hit rules in the real game scene: real arrows fly into the real boss template's hit
// parts through the physics world. One row per (arrow kind, part, boss state): the health right
// after the hit and a little later (a burn's delayed damage), the sounds, the haptics, the shock
// raised, the freeze and stun, the health signals and the death reported. Then the edge cases of
// freeze, burn, shock, the health bar, the death and the revive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/core/Scene.h"
#include "engine/core/Trace.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/ArrowFeature.h"
#include "game/core/BossFeature.h"
#include "game/core/BowFeature.h"
#include "game/core/CollisionCatcher.h"
#include "game/core/EnemyFeature.h"
#include "game/core/VibroFeature.h"
#include "game/enemy/BossHealthBar.h"
#include "game/enemy/BossRefs.h"
#include "game/enemy/EnemyStageRefs.h"
#include "game/enemy/EnemyTextRefs.h"
#include "game/enemy/Ragdoll.h"
#include "game/enemy/RagdollPartRefs.h"
#include "game/feedback/AudioFeature.h"
#include "game/level/GameSceneTest.h"
#include "game/level/LevelRefs.h"
#include "game/weapon/ArrowRefs.h"
#include "game/weapon/FreezeEffectRefs.h"

namespace bosshitrules {

enum class State { Fresh, Weak, Frozen, Shocked, Burning, Dead };

struct HitRow {
  EnumArrowType arrow;
  RagdollPartType part;
  State state;
  int health;                       // right after the hit
  int healthLater;                  // 2.5 s later (a burn's 2 points land at 2 s)
  std::vector<std::string> sounds;  // in order
  int hard;                         // hard haptic pulses
  int light;                        // light haptic pulses
  int shocks;                       // OnShockBoss raised by the hit
  bool frozen;                      // isFreeze right after
  bool shocked;                     // isShock right after
  bool burning;                     // burn effects shown right after
  int signals;                      // OnBossGetDamage raised by the hit
  int deaths;                       // OnDeadEnemy raised by the hit
};

const char* StateName(State s) {
  static const char* kNames[] = {"fresh", "weak", "frozen", "shocked", "burning", "dead"};
  return kNames[static_cast<int>(s)];
}

class BossHitRulesTest : public GameSceneTest {
 protected:
  void SetUp() override {
    StartGame(5);
    ASSERT_TRUE(TickUntil([&] { return spawns_ == 1; }, 5.0f));
    arrows_ = scene_->Find<ArrowFeature>();
    bow_ = scene_->Find<BowFeature>();
    bosses_ = scene_->Find<BossFeature>();
    vibro_ = scene_->Find<VibroFeature>();
    audio_ = scene_->Find<AudioFeature>();
    ASSERT_TRUE(arrows_ && arrows_->Settings && bow_ && bosses_ && vibro_ && audio_ && enemies_->Settings);
    levelRoot_ = level_->level->gameObject();
    engine::Trace::SetSink([this](const engine::OrderedJson& r) {
      const std::string kind = r.value("kind", "");
      if (kind == "sound") sounds_.push_back(r.value("sound", ""));
      if (kind == "track") tracks_.push_back(r.value("track", ""));
    });
    bosses_->OnShockBoss.Subscribe([this](BossRefs*) { ++shocks_; });
    bosses_->OnBossGetDamage.Subscribe([this](BossRefs*) { ++signals_; });
    enemies_->OnDeadEnemy.Subscribe([this] { ++deaths_; });
    vibro_->OnVibrateHard.Subscribe([this] { ++hard_; });
    vibro_->OnVibrateLight.Subscribe([this] { ++light_; });
  }
  void TearDown() override {
    engine::Trace::SetSink({});
    GameSceneTest::TearDown();
  }

  void ClearSeen() {
    audio_->MusicStop();  // every sound source free
    sounds_.clear();
    tracks_.clear();
    shocks_ = signals_ = deaths_ = hard_ = light_ = 0;
  }

  // A real boss on a patch of real ground, announced as the level's boss the way its set-up
  // does, so that its attack and hit parts are wired.
  BossRefs* SpawnBoss(glm::vec3 lane) {
    engine::SceneObject* ground =
        scene_->Instantiate(*engine::Assets::GetTemplate("Ground"), levelRoot_, lane, glm::quat(1, 0, 0, 0));
    ground->transform().SetLocalScale({36, 1, 36});
    engine::SceneObject* o =
        scene_->Instantiate(*engine::Assets::GetTemplate("Boss"), levelRoot_, lane, glm::quat(1, 0, 0, 0));
    auto* boss = o->GetComponent<BossRefs>();
    bosses_->boss = boss;
    bosses_->OnBossInit.Raise();
    Ticks(2);
    return boss;
  }

  static RagdollPartRefs* PartOf(BossRefs* b, RagdollPartType type) {
    const char* name = type == RagdollPartType::Head ? "Head" : type == RagdollPartType::Chest ? "Chest" : "LeftLeg";
    for (auto& p : b->hitParts)
      if (p && p->gameObject()->name() == name) return p.get();
    return nullptr;
  }

  // Releases a real arrow of this kind as the bow does, aimed at the middle of the part, and
  // lets it fly until it has touched something.
  ArrowRefs* Shoot(EnumArrowType type, BossRefs* b, RagdollPartType partType, bool fromAbove = false) {
    RagdollPartRefs* part = PartOf(b, partType);
    engine::Collider* c = part->Collider.get();
    const glm::vec3 aim = c->transform().TransformPoint(c->center);
    glm::vec3 from(0, 0, -1);
    if (fromAbove) {
      // A body at rest lies as it fell, its limbs maybe across the part: come from above, from
      // the first side with a line to it clear for the arrow's width (its shaft is 0.12 across).
      const glm::vec3 sides[] = {{0, 0, -1}, {0, 0, 1},  {-1, 0, 0}, {1, 0, 0}, {-1, 0, -1},
                                 {1, 0, -1}, {-1, 0, 1}, {1, 0, 1},  {0, 0, 0}};
      bool clear = false;
      for (float rise : {1.5f, 4.0f}) {
        for (const glm::vec3& side : sides) {
          from = glm::normalize(side + glm::vec3(0, rise, 0));
          engine::RaycastHit hit;
          clear = engine::Physics::SphereCast(aim + from * 3.0f, 0.085f, -from, hit, 3.5f,
                                              engine::Physics::CollisionMask(engine::Layers::Arrow)) &&
                  hit.collider == c;
          if (clear) break;
        }
        if (clear) break;
      }
    }
    engine::SceneObject* o = scene_->Instantiate(*engine::Assets::GetTemplate(ArrowKey(type)), levelRoot_,
                                                 aim + from * 3.0f, engine::Transform::LookRotation(-from));
    auto* arrow = o->GetComponent<ArrowRefs>();
    arrow->colisionCollider->SetEnabled(true);
    arrows_->activeArrowsList.emplace_back(arrow);
    bow_->OnSubscribeArrow.Raise(arrow);
    EXPECT_TRUE(Ticks(60, [&] { return !arrow->colisionCollider->enabled(); })) << "the arrow touched nothing";
    return arrow;
  }

  void Prepare(BossRefs* b, State state) {
    switch (state) {
      case State::Fresh:
        break;
      case State::Weak:
        b->heathPoints = 1;
        break;
      case State::Frozen:
        Shoot(EnumArrowType::Ice, b, RagdollPartType::Chest);  // 11 left, frozen for ~2.9 s
        break;
      case State::Shocked:
        bosses_->OnShockBoss.Raise(b);  // 11 left, stunned for 1.5 s
        break;
      case State::Burning:
        Shoot(EnumArrowType::Fire, b, RagdollPartType::Chest);  // 11 left, 2 more at 2 s
        break;
      case State::Dead:
        b->heathPoints = 0;
        bosses_->OnBossGetDamage.Raise(b);
        Ticks(120);  // the body falls and comes to rest
        break;
    }
    Ticks(3);
  }

  static bool AnyShown(const std::vector<engine::Ref<engine::SceneObject>>& effects) {
    for (auto& e : effects)
      if (e && e->activeSelf()) return true;
    return false;
  }

  ArrowFeature* arrows_ = nullptr;
  BowFeature* bow_ = nullptr;
  BossFeature* bosses_ = nullptr;
  VibroFeature* vibro_ = nullptr;
  AudioFeature* audio_ = nullptr;
  engine::SceneObject* levelRoot_ = nullptr;
  std::vector<std::string> sounds_, tracks_;
  int shocks_ = 0, signals_ = 0, deaths_ = 0, hard_ = 0, light_ = 0;
};

TEST_F(BossHitRulesTest, EveryKindOnEveryPartAndState) {
  using A = EnumArrowType;
  using P = RagdollPartType;
  using S = State;
  const std::string D = "DefaultDamage";
  // clang-format off
  const std::vector<HitRow> rows = {
      // arrow, part, state, health, later, sounds, hard, light, shocks, frozen, shocked, burning, signals, deaths
      // A head hit costs 4 with every kind (8 with a holy arrow) and nothing else: no immunity.
      {A::Default, P::Head, S::Fresh, 8, 8, {D}, 1, 0, 0, false, false, false, 1, 0},
      {A::Fire, P::Head, S::Fresh, 8, 8, {D}, 1, 0, 0, false, false, false, 1, 0},
      {A::Ice, P::Head, S::Fresh, 8, 8, {D}, 1, 0, 0, false, false, false, 1, 0},
      {A::Electro, P::Head, S::Fresh, 8, 8, {D}, 1, 0, 0, false, false, false, 1, 0},
      {A::Magic, P::Head, S::Fresh, 8, 8, {D}, 1, 0, 0, false, false, false, 1, 0},
      {A::Tornado, P::Head, S::Fresh, 8, 8, {D}, 1, 0, 0, false, false, false, 1, 0},
      {A::Universe, P::Head, S::Fresh, 8, 8, {D}, 1, 0, 0, false, false, false, 1, 0},
      {A::Dragon, P::Head, S::Fresh, 8, 8, {D}, 1, 0, 0, false, false, false, 1, 0},
      {A::Demonic, P::Head, S::Fresh, 8, 8, {D}, 1, 0, 0, false, false, false, 1, 0},
      {A::Holy, P::Head, S::Fresh, 4, 4, {D}, 1, 0, 0, false, false, false, 1, 0},
      // A body hit costs 1; fire burns (2 more at 2 s), ice freezes, electro shocks (1 more).
      {A::Default, P::Chest, S::Fresh, 11, 11, {D}, 0, 0, 0, false, false, false, 1, 0},
      {A::Default, P::Foot, S::Fresh, 11, 11, {D}, 0, 0, 0, false, false, false, 1, 0},
      {A::Fire, P::Chest, S::Fresh, 11, 9, {"FireDamage"}, 0, 0, 0, false, false, true, 1, 0},
      {A::Fire, P::Foot, S::Fresh, 11, 9, {"FireDamage"}, 0, 0, 0, false, false, true, 1, 0},
      {A::Ice, P::Chest, S::Fresh, 11, 11, {"IceDamage"}, 0, 0, 0, true, false, false, 1, 0},
      {A::Ice, P::Foot, S::Fresh, 11, 11, {"IceDamage"}, 0, 0, 0, true, false, false, 1, 0},
      {A::Electro, P::Chest, S::Fresh, 10, 10, {"ElectroDamage", "ElectroDamage"}, 0, 0, 1, false, true, false, 1, 0},
      {A::Magic, P::Chest, S::Fresh, 11, 11, {"MagicDamage"}, 0, 0, 0, false, false, false, 1, 0},
      {A::Holy, P::Chest, S::Fresh, 10, 10, {"HolyDamage"}, 0, 0, 0, false, false, false, 1, 0},
      // The tornado the arrow raises where it struck is heard; the boss itself takes nothing.
      {A::Tornado, P::Chest, S::Fresh, 11, 11, {"TornadoDefault"}, 0, 0, 0, false, false, false, 1, 0},
      {A::Universe, P::Foot, S::Fresh, 11, 11, {}, 0, 0, 0, false, false, false, 1, 0},
      {A::Dragon, P::Chest, S::Fresh, 11, 11, {}, 0, 0, 0, false, false, false, 1, 0},
      {A::Demonic, P::Chest, S::Fresh, 11, 11, {}, 0, 0, 0, false, false, false, 1, 0},
      // The last point: the plain point kills, no reaction follows, a light pulse instead.
      {A::Default, P::Chest, S::Weak, 0, 0, {D}, 0, 1, 0, false, false, false, 1, 1},
      {A::Fire, P::Chest, S::Weak, 0, 0, {}, 0, 1, 0, false, false, false, 1, 1},
      {A::Ice, P::Foot, S::Weak, 0, 0, {}, 0, 1, 0, false, false, false, 1, 1},
      {A::Electro, P::Chest, S::Weak, 0, 0, {}, 0, 1, 0, false, false, false, 1, 1},
      {A::Holy, P::Chest, S::Weak, 0, 0, {}, 0, 1, 0, false, false, false, 1, 1},
      {A::Magic, P::Head, S::Weak, -3, -3, {D}, 1, 0, 0, false, false, false, 1, 1},
      // Frozen: hits as usual; another ice arrow does not freeze it anew.
      {A::Default, P::Head, S::Frozen, 7, 7, {D}, 1, 0, 0, true, false, false, 1, 0},
      {A::Ice, P::Chest, S::Frozen, 10, 10, {"IceDamage"}, 0, 0, 0, true, false, false, 1, 0},
      {A::Fire, P::Chest, S::Frozen, 10, 8, {"FireDamage"}, 0, 0, 0, true, false, true, 1, 0},
      // Shocked: a second shock costs its 2 as well.
      {A::Electro, P::Chest, S::Shocked, 9, 9, {"ElectroDamage", "ElectroDamage"}, 0, 0, 1, false, true, false, 1, 0},
      // (its shaking body moves the head out of a precise shot; the legs, near its feet, hold still)
      {A::Default, P::Foot, S::Shocked, 10, 10, {D}, 0, 0, 0, false, true, false, 1, 0},
      // Burning: the burn lands on top of what the hit costs.
      {A::Default, P::Chest, S::Burning, 10, 8, {D}, 0, 0, 0, false, false, true, 1, 0},
      {A::Default, P::Head, S::Burning, 7, 5, {D}, 1, 0, 0, false, false, true, 1, 0},
      // Dead: arrows change nothing.
      {A::Default, P::Head, S::Dead, 0, 0, {}, 0, 0, 0, false, false, false, 0, 0},
      {A::Fire, P::Chest, S::Dead, 0, 0, {}, 0, 0, 0, false, false, false, 0, 0},
  };
  // clang-format on

  for (size_t i = 0; i < rows.size(); ++i) {
    const HitRow& row = rows[i];
    SCOPED_TRACE(::testing::Message() << "row " << i << ": " << ArrowKey(row.arrow) << " into part "
                                      << static_cast<int>(row.part) << " of a " << StateName(row.state) << " boss");
    BossRefs* b = SpawnBoss(glm::vec3(-300.0f - 40.0f * static_cast<float>(i), 0.0f, 0.0f));
    ASSERT_EQ(b->heathPoints, 12);
    Prepare(b, row.state);
    ClearSeen();

    ArrowRefs* arrow = Shoot(row.arrow, b, row.part, row.state == State::Dead);
    ASSERT_EQ(arrow->gameObject()->parent(), PartOf(b, row.part)->gameObject()) << "the arrow met the part aimed at";
    EXPECT_EQ(b->heathPoints, row.health);
    EXPECT_EQ(sounds_, row.sounds);
    EXPECT_EQ(hard_, row.hard);
    EXPECT_EQ(light_, row.light);
    EXPECT_EQ(shocks_, row.shocks);
    EXPECT_EQ(b->isFreeze, row.frozen);
    EXPECT_EQ(b->isShock, row.shocked);
    EXPECT_EQ(AnyShown(b->burnEffects), row.burning);
    EXPECT_EQ(signals_, row.signals);
    EXPECT_EQ(deaths_, row.deaths);
    Ticks(static_cast<int>(2.5f / kFrame));
    EXPECT_EQ(b->heathPoints, row.healthLater) << "2.5 s later";
    scene_->Destroy(b->gameObject());
    Ticks(1);
  }
}

TEST_F(BossHitRulesTest, FreezeStandsTheBossStillInIceForAboutThreeSecondsAndOnlyOnce) {
  BossRefs* b = SpawnBoss({-300, 0, 0});
  std::vector<engine::MaterialPtr> before;
  for (auto& s : b->skins) before.push_back(s->sharedMaterial());
  Shoot(EnumArrowType::Ice, b, RagdollPartType::Chest);
  ASSERT_TRUE(b->isFreeze);
  FreezeEffectRefs* fx = b->freezeEffect.get();
  ASSERT_TRUE(fx && fx->gameObject()->activeSelf());
  for (auto& s : b->skins) EXPECT_EQ(s->sharedMaterial()->name, "boss-freeze");
  Ticks(static_cast<int>(1.0f / kFrame));
  EXPECT_NEAR(b->animator->speed, 0.0f, 0.02f) << "the body stands still";
  EXPECT_NEAR(b->skins[0]->material()->GetFloat("ice_level"), 1.0f, 0.02f);
  engine::SceneObject* pieces = fx->icePieces.get();

  // A second ice arrow while frozen costs its point and starts no second freeze.
  Shoot(EnumArrowType::Ice, b, RagdollPartType::Foot);
  EXPECT_EQ(b->heathPoints, 10);

  Ticks(static_cast<int>(1.2f / kFrame));  // past 2 s: the ice breaks
  EXPECT_FALSE(fx->gameObject()->activeSelf());
  EXPECT_TRUE(pieces->activeSelf()) << "the shards are shown";
  EXPECT_EQ(pieces->parent(), levelRoot_) << "and stay where the ice broke";
  ASSERT_TRUE(fx->icePieces.get() && fx->icePieces.get() != pieces) << "a fresh set waits for the next freeze";
  EXPECT_FALSE(fx->icePieces->activeSelf());
  EXPECT_TRUE(b->isFreeze);
  Ticks(static_cast<int>(1.0f / kFrame));  // past 2.9 s: thawed
  EXPECT_FALSE(b->isFreeze);
  for (size_t i = 0; i < b->skins.size(); ++i)
    EXPECT_EQ(b->skins[i]->sharedMaterial(), before[i]) << "each part gets its own material back";
}

TEST_F(BossHitRulesTest, AFrozenBossKilledKeepsTheDeadLookWhenTheIceBreaks) {
  BossRefs* b = SpawnBoss({-300, 0, 0});
  Shoot(EnumArrowType::Ice, b, RagdollPartType::Chest);
  b->heathPoints = 1;
  Shoot(EnumArrowType::Default, b, RagdollPartType::Chest);
  ASSERT_FALSE(b->isAlive());
  Ticks(static_cast<int>(3.5f / kFrame));
  EXPECT_FALSE(b->isFreeze);
  for (auto& s : b->skins) EXPECT_EQ(s->sharedMaterial()->name, "enemy-dead");
}

TEST_F(BossHitRulesTest, ABurnThatKillsFellsTheBossLikeAnArrow) {
  BossRefs* b = SpawnBoss({-300, 0, 0});
  b->heathPoints = 3;
  Shoot(EnumArrowType::Fire, b, RagdollPartType::Chest);
  ASSERT_EQ(b->heathPoints, 2);
  ClearSeen();
  Ticks(static_cast<int>(1.9f / kFrame));
  EXPECT_EQ(deaths_, 0);
  Ticks(static_cast<int>(0.2f / kFrame));
  EXPECT_EQ(b->heathPoints, 0);
  EXPECT_EQ(deaths_, 1);
  EXPECT_FALSE(AnyShown(b->burnEffects));
  EXPECT_FALSE(b->ragdoll->Animator->enabled()) << "a ragdoll";
  for (auto& p : b->ragdoll->Parts) EXPECT_FALSE(p->Rigidbody->isKinematic());
  for (auto& s : b->skins) EXPECT_EQ(s->sharedMaterial()->name, "enemy-dead");
}

TEST_F(BossHitRulesTest, ShockStunsForOneAndAHalfSecondsThenReportsTheHealth) {
  BossRefs* b = SpawnBoss({-300, 0, 0});
  Shoot(EnumArrowType::Electro, b, RagdollPartType::Chest);
  ASSERT_TRUE(b->isShock);
  EXPECT_TRUE(AnyShown(b->shockEffects));
  EXPECT_EQ(b->animator->speed, 0.0f);
  ClearSeen();
  Ticks(static_cast<int>(0.7f / kFrame));
  EXPECT_NE(b->skins[0]->material()->GetTextureOffset(), glm::vec2(0.0f)) << "the skin crackles";
  Ticks(static_cast<int>(0.9f / kFrame));
  EXPECT_FALSE(b->isShock);
  EXPECT_FALSE(AnyShown(b->shockEffects));
  EXPECT_EQ(b->animator->speed, 1.0f);
  EXPECT_EQ(b->skins[0]->material()->GetTextureOffset(), glm::vec2(0.0f));
  EXPECT_EQ(signals_, 1) << "the stun's end reports the health";
  EXPECT_EQ(b->heathPoints, 10);
}

TEST_F(BossHitRulesTest, HealthBarRunsToTheNewHealthInAThirdOfASecondAndDeathThrowsTheBodyBack) {
  BossRefs* b = SpawnBoss({-300, 0, 0});
  BossHealthBar* bar = b->HPbar.get();
  ASSERT_TRUE(bar);
  EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f);
  Shoot(EnumArrowType::Default, b, RagdollPartType::Head);
  EXPECT_GT(bar->fillAmount(), 8.0f / 12.0f) << "the bar eases, it does not jump";
  // The damage pop-up over the boss says what the hit took.
  std::vector<EnemyTextRefs*> texts = b->gameObject()->GetComponentsInChildren<EnemyTextRefs>(true);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->Text->text, "-4");
  Ticks(static_cast<int>(0.32f / kFrame));
  EXPECT_NEAR(bar->fillAmount(), 8.0f / 12.0f, 1e-4f);

  const glm::vec3 start = PartOf(b, RagdollPartType::Chest)->transform().position();
  const glm::vec3 back = -b->transform().forward();
  b->heathPoints = 4;
  ClearSeen();
  Shoot(EnumArrowType::Default, b, RagdollPartType::Head);
  EXPECT_EQ(deaths_, 1);
  texts = b->gameObject()->GetComponentsInChildren<EnemyTextRefs>(true);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back()->Text->text, "DEFEATED!") << "the killing blow says so";
  EXPECT_FALSE(b->isMove);
  Ticks(static_cast<int>(0.32f / kFrame));
  EXPECT_NEAR(bar->fillAmount(), 0.0f, 1e-4f) << "one head shot on 4 health empties the bar in 0.3 s";
  Ticks(static_cast<int>(1.0f / kFrame));
  const glm::vec3 moved = PartOf(b, RagdollPartType::Chest)->transform().position() - start;
  EXPECT_GT(glm::dot(moved, back), 0.3f) << "thrown back, away from where it faced";
  EXPECT_FALSE(bar->gameObject()->activeSelf()) << "the emptied bar goes";
  ASSERT_FALSE(tracks_.empty()) << "the music goes back to the level's own track";
  EXPECT_EQ(tracks_.back(), "Default");
}

TEST_F(BossHitRulesTest, KillBossShrinksALivingBossAtTheBossStageOnly) {
  BossRefs* b = SpawnBoss({-300, 0, 0});
  const int stages = static_cast<int>(enemies_->stagesList.size());
  ASSERT_GE(stages, 3);
  enemies_->stage = 0;  // not the boss stage
  bosses_->OnKillBoss.Raise();
  Ticks(30);
  EXPECT_EQ(b->heathPoints, 12);
  EXPECT_EQ(b->transform().localScale(), glm::vec3(1.0f));
  EXPECT_TRUE(b->collisionCatcher->enabled());

  enemies_->stage = stages - 2;
  ClearSeen();
  bosses_->OnKillBoss.Raise();
  EXPECT_EQ(b->heathPoints, 0);
  EXPECT_FALSE(b->collisionCatcher->enabled());
  Ticks(static_cast<int>(0.45f / kFrame));
  EXPECT_NEAR(b->transform().localScale().x, 0.0f, 1e-4f);
  EXPECT_EQ(deaths_, 0) << "no death check";
  EXPECT_EQ(signals_, 0);
  enemies_->stage = 0;
}

}  // namespace bosshitrules
