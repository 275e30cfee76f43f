// The hit rules in the real game scene: real arrow templates fly into real enemies' body parts
// through the physics world. One row per (arrow kind, enemy element, part, enemy state): the
// health right after the hit, the pop-up text, the status effect or summon raised, the sounds,
// the hard haptics, the knock-back and whether the death check reports a death.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Scene.h"
#include "engine/core/Trace.h"
#include "engine/physics/Collider.h"
#include "engine/render/WorldText.h"
#include "game/core/ArrowFeature.h"
#include "game/core/BowFeature.h"
#include "game/core/CollisionCatcher.h"
#include "game/core/EnemyFeature.h"
#include "game/core/EnvFeature.h"
#include "game/core/VibroFeature.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/EnemyStageRefs.h"
#include "game/enemy/EnemyTextRefs.h"
#include "game/enemy/Ragdoll.h"
#include "game/enemy/RagdollPartRefs.h"
#include "game/feedback/AudioFeature.h"
#include "game/level/GameSceneTest.h"
#include "game/level/LevelRefs.h"
#include "game/weapon/ArrowRefs.h"

namespace enemyhitrules {

enum class State { Fresh, Weak, Frozen, Burning, OnTornado, Dead };
enum class Text { None, HeadShot, Lethal, Immune };
enum class Knock { None, GetsUp, StaysDown, StraightUp };

struct HitRow {
  EnumArrowType arrow;
  EnumEnemyType enemy;
  RagdollPartType part;
  State state;
  int health;                       // right after the hit
  Text text;                        // pop-up shown over the enemy
  std::vector<std::string> raised;  // status effects and summons raised by the hit, in order
  std::vector<std::string> sounds;  // in order; "HellLaught_*" stands for any of the four laughs
  int hard;                         // hard haptic pulses
  Knock knock;
  int deaths;               // OnDeadEnemy raised by the hit
  bool transforms = false;  // a magic transformation replaces the enemy a few frames later
};

const char* EnemyKey(EnumEnemyType t) {
  switch (t) {
    case EnumEnemyType::Fire:
      return "Enemy_Fire";
    case EnumEnemyType::Ice:
      return "Enemy_Ice";
    case EnumEnemyType::Electro:
      return "Enemy_Electro";
    default:
      return "Enemy_Default";
  }
}

bool SoundMatches(const std::string& expected, const std::string& played) {
  if (expected.size() > 1 && expected.back() == '*')
    return played.rfind(expected.substr(0, expected.size() - 1), 0) == 0;
  return expected == played;
}

class EnemyHitRulesTest : public GameSceneTest {
 protected:
  void SetUp() override {
    StartGame(9);
    ASSERT_TRUE(TickUntil([&] { return spawns_ == 1; }, 5.0f));
    arrows_ = scene_->Find<ArrowFeature>();
    bow_ = scene_->Find<BowFeature>();
    env_ = scene_->Find<EnvFeature>();
    vibro_ = scene_->Find<VibroFeature>();
    audio_ = scene_->Find<AudioFeature>();
    ASSERT_TRUE(arrows_ && arrows_->Settings && bow_ && env_ && vibro_ && audio_ && enemies_->Settings);
    ASSERT_FALSE(enemies_->stagesList.empty());
    levelRoot_ = level_->level->gameObject();

    engine::Trace::SetSink([this](const engine::OrderedJson& r) {
      if (r.value("kind", "") == "sound") sounds_.push_back(r.value("sound", ""));
    });
    enemies_->OnFireEnemy.Subscribe([this](EnemyRefs*, float delay) {
      raised_.push_back("burn");
      burnDelay_ = delay;
    });
    enemies_->OnFreezeEnemy.Subscribe(
        [this](EnemyRefs*, bool fragments) { raised_.push_back(fragments ? "freeze" : "freeze-no-ice"); });
    enemies_->OnFireFreezeDead.Subscribe([this](EnemyRefs*) { raised_.push_back("freeze-to-death"); });
    enemies_->OnShockEnemy.Subscribe([this](EnemyRefs*, float duration) {
      raised_.push_back("shock");
      shockDuration_ = duration;
    });
    enemies_->OnHolyEnemy.Subscribe([this](EnemyRefs*, bool beam) { raised_.push_back(beam ? "holy-beam" : "holy"); });
    env_->OnDragonSpawn.Subscribe([this](EnemyRefs* e, RagdollPartRefs* p) {
      raised_.push_back("dragon");
      dragonEnemy_ = e;
      dragonPart_ = p;
    });
    env_->OnHellPortalSpawn.Subscribe([this](EnemyRefs*) { raised_.push_back("hell-portal"); });
    enemies_->OnHeadShot.Subscribe([this] { raised_.push_back("slow-motion head shot"); });
    enemies_->OnDeadEnemy.Subscribe([this] { ++deaths_; });
    vibro_->OnVibrateHard.Subscribe([this] { ++hard_; });
    enemies_->OnArrowKinematicReaction.Subscribe([this](EnemyRefs*, RagdollPartRefs*, glm::vec3 d, bool up) {
      knocks_.push_back({d, up});
    });
  }
  void TearDown() override {
    engine::Trace::SetSink({});
    GameSceneTest::TearDown();
  }

  // The part the row aims at: the head, the chest, or for any other part the lower leg, which
  // nothing else of the body stands in front of.
  static RagdollPartRefs* PartOf(EnemyRefs* e, RagdollPartType type) {
    const char* name = type == RagdollPartType::Head ? "Head" : type == RagdollPartType::Chest ? "Chest" : "LeftLeg";
    for (auto& p : e->ragdoll->Parts)
      if (p && p->gameObject()->name() == name) return p.get();
    return nullptr;
  }
  static glm::vec3 CenterOf(engine::Collider* c) { return c->transform().TransformPoint(c->center); }

  // A real enemy of this element on a patch of real ground, announced as the game announces
  // enemies created in play, then brought into the row's state the way the game does it.
  EnemyRefs* Prepare(EnumEnemyType type, State state, glm::vec3 lane) {
    engine::SceneObject* ground =
        scene_->Instantiate(*engine::Assets::GetTemplate("Ground"), levelRoot_, lane, glm::quat(1, 0, 0, 0));
    ground->transform().SetLocalScale({10, 1, 10});
    engine::SceneObject* stage = enemies_->stagesList[0]->gameObject();
    engine::SceneObject* o =
        scene_->Instantiate(*engine::Assets::GetTemplate(EnemyKey(type)), stage, lane, glm::quat(1, 0, 0, 0));
    auto* e = o->GetComponent<EnemyRefs>();
    enemies_->OnEnemySpawned.Raise(e);
    switch (state) {
      case State::Fresh:
        break;
      case State::Weak:
        e->healthPoints = 1;
        break;
      case State::Frozen:
        enemies_->OnFreezeEnemy.Raise(e, true);
        break;
      case State::Burning:
        enemies_->OnFireEnemy.Raise(e, 30.0f);
        break;
      case State::OnTornado:
        e->isOnTornado = true;
        break;
      case State::Dead:
        e->healthPoints = 0;
        enemies_->OnGetDamage.Raise(e, glm::vec3(0.0f));
        Ticks(120);  // the body falls and comes to rest on the ground
        break;
    }
    Ticks(2);
    return e;
  }

  // Releases a real arrow of this kind as the bow does, aimed at the part.
  ArrowRefs* Shoot(EnumArrowType type, EnemyRefs* e, RagdollPartType partType, bool fromAbove) {
    RagdollPartRefs* part = PartOf(e, partType);
    const glm::vec3 aim = CenterOf(part->Collider.get());
    glm::vec3 from(0, 0, -1);
    if (fromAbove) from = glm::normalize(from + glm::vec3(0, 1.5f, 0));
    engine::SceneObject* o = scene_->Instantiate(*engine::Assets::GetTemplate(ArrowKey(type)), levelRoot_,
                                                 aim + from * 2.5f, engine::Transform::LookRotation(-from));
    auto* arrow = o->GetComponent<ArrowRefs>();
    arrow->colisionCollider->SetEnabled(true);
    arrows_->activeArrowsList.emplace_back(arrow);
    bow_->OnSubscribeArrow.Raise(arrow);
    return arrow;
  }

  Text PopUpOver(EnemyRefs* e) const {
    std::vector<EnemyTextRefs*> texts = e->gameObject()->GetComponentsInChildren<EnemyTextRefs>(true);
    if (texts.empty()) return Text::None;
    EXPECT_EQ(texts.size(), 1u) << "one pop-up per hit";
    const std::string shown = texts[0]->Text ? texts[0]->Text->text : "";
    const EnemySettings& s = *enemies_->Settings;
    auto label = [](const std::string& key) {
      engine::SceneObject* t = engine::Assets::GetTemplate(key);
      EnemyTextRefs* r = t ? t->GetComponent<EnemyTextRefs>() : nullptr;
      return r && r->Text ? r->Text->text : std::string("?");
    };
    if (shown == label(s.HeadShotText)) return Text::HeadShot;
    if (shown == label(s.LethalText)) return Text::Lethal;
    if (shown == label(s.ImmunityText)) return Text::Immune;
    ADD_FAILURE() << "unknown pop-up '" << shown << "'";
    return Text::None;
  }

  ArrowFeature* arrows_ = nullptr;
  BowFeature* bow_ = nullptr;
  EnvFeature* env_ = nullptr;
  VibroFeature* vibro_ = nullptr;
  AudioFeature* audio_ = nullptr;
  engine::SceneObject* levelRoot_ = nullptr;

  std::vector<std::string> sounds_;
  std::vector<std::string> raised_;
  int hard_ = 0;
  int deaths_ = 0;
  float burnDelay_ = 0.0f;
  float shockDuration_ = 0.0f;
  EnemyRefs* dragonEnemy_ = nullptr;
  RagdollPartRefs* dragonPart_ = nullptr;
  struct KnockSeen {
    glm::vec3 direction;
    bool afterWakeUp;
  };
  std::vector<KnockSeen> knocks_;
};

TEST_F(EnemyHitRulesTest, EveryKindOnEveryElementPartAndState) {
  using A = EnumArrowType;
  using E = EnumEnemyType;
  using P = RagdollPartType;
  using S = State;
  using X = Text;
  using K = Knock;
  const std::vector<HitRow> rows = {
      // Default arrow: one point, or a head shot of four.
      {A::Default, E::Default, P::Chest, S::Fresh, 3, X::None, {}, {"DefaultDamage"}, 0, K::GetsUp, 0},
      {A::Default, E::Default, P::Foot, S::Fresh, 3, X::None, {}, {"DefaultDamage"}, 0, K::GetsUp, 0},
      {A::Default,
       E::Default,
       P::Head,
       S::Fresh,
       0,
       X::HeadShot,
       {"slow-motion head shot"},
       {"DefaultDamage"},
       1,
       K::GetsUp,
       1},
      {A::Default, E::Fire, P::Chest, S::Fresh, 3, X::None, {}, {"DefaultDamage"}, 0, K::GetsUp, 0},
      // Fire arrow: burns; a fire enemy shrugs it off, an ice enemy dies of it at once.
      {A::Fire, E::Default, P::Chest, S::Fresh, 3, X::None, {"burn"}, {"FireDamage"}, 0, K::GetsUp, 0},
      {A::Fire, E::Electro, P::Foot, S::Fresh, 3, X::None, {"burn"}, {"FireDamage"}, 0, K::GetsUp, 0},
      {A::Fire,
       E::Default,
       P::Head,
       S::Fresh,
       0,
       X::HeadShot,
       {"slow-motion head shot"},
       {"DefaultDamage"},
       1,
       K::GetsUp,
       1},
      {A::Fire, E::Fire, P::Chest, S::Fresh, 3, X::Immune, {}, {}, 0, K::None, 0},
      {A::Fire, E::Fire, P::Chest, S::Weak, 0, X::None, {}, {}, 0, K::GetsUp, 1},
      {A::Fire,
       E::Fire,
       P::Head,
       S::Fresh,
       0,
       X::HeadShot,
       {"slow-motion head shot"},
       {"DefaultDamage"},
       1,
       K::GetsUp,
       1},
      {A::Fire, E::Ice, P::Chest, S::Fresh, 0, X::Lethal, {}, {"IceExplode"}, 2, K::GetsUp, 1},
      // Ice arrow: freezes to one point; an ice enemy shrugs it off; fire and electro enemies die of it.
      {A::Ice, E::Default, P::Chest, S::Fresh, 1, X::None, {"freeze"}, {"IceDamage", "IceDamage"}, 0, K::None, 0},
      {A::Ice,
       E::Default,
       P::Head,
       S::Fresh,
       0,
       X::HeadShot,
       {"slow-motion head shot"},
       {"DefaultDamage"},
       1,
       K::GetsUp,
       1},
      {A::Ice, E::Ice, P::Chest, S::Fresh, 3, X::Immune, {}, {}, 0, K::None, 0},
      {A::Ice, E::Fire, P::Chest, S::Fresh, 1, X::Lethal, {"freeze-to-death"}, {"IceDamage"}, 1, K::None, 0},
      {A::Ice,
       E::Fire,
       P::Head,
       S::Fresh,
       0,
       X::HeadShot,
       {"slow-motion head shot"},
       {"DefaultDamage"},
       1,
       K::GetsUp,
       1},
      {A::Ice, E::Electro, P::Chest, S::Fresh, 0, X::Lethal, {}, {}, 1, K::GetsUp, 1},
      {A::Ice, E::Electro, P::Foot, S::Fresh, 0, X::Lethal, {}, {}, 1, K::GetsUp, 1},
      // Electro arrow: one point on the hit and one more from the shock.
      {A::Electro, E::Default, P::Chest, S::Fresh, 2, X::None, {"shock"}, {"ElectroDamage"}, 0, K::None, 0},
      {A::Electro, E::Fire, P::Foot, S::Fresh, 2, X::None, {"shock"}, {"ElectroDamage"}, 0, K::None, 0},
      {A::Electro, E::Electro, P::Chest, S::Fresh, 3, X::Immune, {}, {}, 0, K::None, 0},
      {A::Electro, E::Default, P::Chest, S::Weak, 0, X::None, {}, {}, 0, K::GetsUp, 1},
      {A::Electro,
       E::Default,
       P::Head,
       S::Fresh,
       0,
       X::HeadShot,
       {"slow-motion head shot"},
       {"DefaultDamage"},
       1,
       K::GetsUp,
       1},
      // A universe arrow that drew no kind: one point and nothing else.
      {A::Universe, E::Default, P::Chest, S::Fresh, 3, X::None, {}, {}, 0, K::None, 0},
      {A::Universe,
       E::Ice,
       P::Head,
       S::Fresh,
       0,
       X::HeadShot,
       {"slow-motion head shot"},
       {"DefaultDamage"},
       1,
       K::GetsUp,
       1},
      // Magic arrow: no damage; the enemy turns into something else.
      {A::Magic, E::Default, P::Chest, S::Fresh, 4, X::None, {}, {"MagicDamage"}, 0, K::None, 0, true},
      {A::Magic, E::Fire, P::Foot, S::Fresh, 4, X::None, {}, {"MagicDamage"}, 0, K::None, 0, true},
      {A::Magic,
       E::Default,
       P::Head,
       S::Fresh,
       0,
       X::HeadShot,
       {"slow-motion head shot"},
       {"DefaultDamage"},
       1,
       K::GetsUp,
       1},
      // Tornado arrow: no damage and no reaction; only the tornado it raises there is heard.
      {A::Tornado, E::Default, P::Chest, S::Fresh, 4, X::None, {}, {"TornadoDefault"}, 0, K::None, 0},
      {A::Tornado,
       E::Electro,
       P::Head,
       S::Fresh,
       0,
       X::HeadShot,
       {"slow-motion head shot"},
       {"DefaultDamage"},
       1,
       K::GetsUp,
       1},
      // Holy arrow: no head shot, no damage; the holy effect; the body stays down.
      {A::Holy, E::Default, P::Head, S::Fresh, 4, X::None, {"holy"}, {"HolyDamage"}, 0, K::StaysDown, 0},
      {A::Holy, E::Fire, P::Chest, S::Fresh, 4, X::None, {"holy"}, {"HolyDamage"}, 0, K::StaysDown, 0},
      // Dragon arrow: no head shot, one point; a dragon, which holds its prey at 1 point until it
      // has carried it off; thrown straight up.
      {A::Dragon, E::Default, P::Head, S::Fresh, 1, X::None, {"dragon"}, {"DragonHit"}, 0, K::StraightUp, 0},
      {A::Dragon, E::Electro, P::Chest, S::Fresh, 1, X::None, {"dragon"}, {"DragonHit"}, 0, K::StraightUp, 0},
      {A::Dragon, E::Default, P::Chest, S::Weak, 0, X::None, {}, {}, 0, K::StraightUp, 1},
      // Demonic arrow: no head shot, no damage; a hell portal with a laugh.
      {A::Demonic,
       E::Default,
       P::Head,
       S::Fresh,
       4,
       X::None,
       {"hell-portal"},
       {"HellLaught_*", "HellHit"},
       0,
       K::StaysDown,
       0},
      {A::Demonic,
       E::Ice,
       P::Chest,
       S::Fresh,
       4,
       X::None,
       {"hell-portal"},
       {"HellLaught_*", "HellHit"},
       0,
       K::StaysDown,
       0},
      // A frozen enemy keeps one point: what costs health shatters it; magic still transforms it.
      {A::Default, E::Default, P::Chest, S::Frozen, 0, X::None, {}, {"IceExplode"}, 1, K::GetsUp, 1},
      {A::Ice, E::Default, P::Foot, S::Frozen, 0, X::None, {}, {"IceExplode"}, 1, K::GetsUp, 1},
      {A::Default,
       E::Default,
       P::Head,
       S::Frozen,
       -3,
       X::HeadShot,
       {"slow-motion head shot"},
       {"DefaultDamage", "IceExplode"},
       2,
       K::GetsUp,
       1},
      {A::Magic, E::Default, P::Chest, S::Frozen, 1, X::None, {}, {"MagicDamage"}, 0, K::None, 0, true},
      {A::Holy, E::Default, P::Chest, S::Frozen, 1, X::None, {"holy"}, {"HolyDamage"}, 0, K::StaysDown, 0},
      // A burning enemy takes hits as any other; an ice arrow freezes it over.
      {A::Default, E::Default, P::Chest, S::Burning, 3, X::None, {}, {"DefaultDamage"}, 0, K::GetsUp, 0},
      {A::Ice, E::Default, P::Chest, S::Burning, 1, X::None, {"freeze"}, {"IceDamage", "IceDamage"}, 0, K::None, 0},
      // Carried by a tornado, arrows do nothing at all.
      {A::Default, E::Default, P::Head, S::OnTornado, 4, X::None, {}, {}, 0, K::None, 0},
      {A::Fire, E::Ice, P::Chest, S::OnTornado, 4, X::None, {}, {}, 0, K::None, 0},
      // A dead body is pushed and nothing else happens.
      {A::Fire, E::Default, P::Chest, S::Dead, 0, X::None, {}, {}, 0, K::GetsUp, 0},
      {A::Holy, E::Default, P::Chest, S::Dead, 0, X::None, {}, {}, 0, K::StaysDown, 0},
  };

  const EnemySettings& settings = *enemies_->Settings;
  for (size_t i = 0; i < rows.size(); ++i) {
    const HitRow& row = rows[i];
    SCOPED_TRACE(::testing::Message() << "row " << i << ": " << ArrowKey(row.arrow) << " into " << EnemyKey(row.enemy)
                                      << " part " << static_cast<int>(row.part) << " state "
                                      << static_cast<int>(row.state));
    const glm::vec3 lane(-300.0f - 12.0f * static_cast<float>(i), 0.0f, 0.0f);
    EnemyRefs* e = Prepare(row.enemy, row.state, lane);
    audio_->MusicStop();  // every sound source free for this hit
    sounds_.clear();
    raised_.clear();
    knocks_.clear();
    hard_ = 0;
    deaths_ = 0;
    dragonEnemy_ = nullptr;
    dragonPart_ = nullptr;
    const size_t textsBefore = e->gameObject()->GetComponentsInChildren<EnemyTextRefs>(true).size();
    ASSERT_EQ(textsBefore, 0u);

    ArrowRefs* arrow = Shoot(row.arrow, e, row.part, row.state == State::Dead);
    ASSERT_TRUE(Ticks(60, [&] { return !arrow->colisionCollider->enabled(); })) << "the arrow touched nothing";
    ASSERT_EQ(arrow->gameObject()->parent(), PartOf(e, row.part)->gameObject()) << "the arrow met the part aimed at";

    EXPECT_EQ(e->healthPoints, row.health);
    EXPECT_EQ(PopUpOver(e), row.text);
    EXPECT_EQ(raised_, row.raised);
    EXPECT_EQ(sounds_.size(), row.sounds.size()) << ::testing::PrintToString(sounds_);
    for (size_t s = 0; s < std::min(sounds_.size(), row.sounds.size()); ++s)
      EXPECT_TRUE(SoundMatches(row.sounds[s], sounds_[s])) << sounds_[s];
    EXPECT_EQ(hard_, row.hard);
    EXPECT_EQ(deaths_, row.deaths);
    if (row.knock == Knock::None) {
      EXPECT_TRUE(knocks_.empty());
    } else if (knocks_.size() != 1u) {
      ADD_FAILURE() << knocks_.size() << " knock-backs";
    } else {
      EXPECT_EQ(knocks_[0].afterWakeUp, row.knock == Knock::GetsUp);
      const glm::vec3 expected = row.knock == Knock::StraightUp ? glm::vec3(0, 1, 0) : arrow->transform().forward();
      EXPECT_NEAR(glm::dot(knocks_[0].direction, expected), 1.0f, 1e-4f) << "knocked along the right direction";
    }
    if (std::find(row.raised.begin(), row.raised.end(), "burn") != row.raised.end()) {
      EXPECT_FLOAT_EQ(burnDelay_, settings.WakeUpDelay - 0.5f);
    }
    if (std::find(row.raised.begin(), row.raised.end(), "shock") != row.raised.end()) {
      EXPECT_FLOAT_EQ(shockDuration_, settings.ShockDuration);
    }
    if (std::find(row.raised.begin(), row.raised.end(), "dragon") != row.raised.end()) {
      EXPECT_EQ(dragonEnemy_, e);
      EXPECT_EQ(dragonPart_, PartOf(e, row.part));
    }
    if (row.transforms) {
      EXPECT_TRUE(Ticks(30, [&] { return !e->gameObject()->activeSelf(); })) << "replaced by a transformation";
      EXPECT_EQ(e->healthPoints, 0);
    }
    // Out of the game before the next row, so that nothing it has started (a burn, a shock, a
    // freeze to death, a holy lift) lands in the next row's sounds and signals.
    scene_->Destroy(e->gameObject());
    Ticks(1);
  }
}

// Whatever a magic arrow turns the enemy into may be built already (an earlier transformation,
// the level itself): the old enemy still stays in play until a later frame, so the arrow's own
// reaction to the same contact runs and the arrow sticks instead of flying on through the body.
TEST_F(EnemyHitRulesTest, MagicWithEveryTransformationBuiltAlreadyStillLetsTheArrowStick) {
  const EnemySettings& s = *enemies_->Settings;
  for (const EnemyPrefabData& d : s.EnemiePrebabKeys) ASSERT_TRUE(engine::Assets::GetTemplate(d.Key));
  for (const std::string& key : s.EnemiesAlternativePrefabKeys) ASSERT_TRUE(engine::Assets::GetTemplate(key));
  for (const std::string& key : s.ItemsEnemiesChangeToKeys) ASSERT_TRUE(engine::Assets::GetTemplate(key));
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EnemyRefs* e =
        Prepare(EnumEnemyType::Default, State::Fresh, glm::vec3(-200.0f, 0.0f, 12.0f * static_cast<float>(i)));
    ArrowRefs* arrow = Shoot(EnumArrowType::Magic, e, RagdollPartType::Chest, false);
    ASSERT_TRUE(Ticks(60, [&] { return !arrow->colisionCollider->enabled() || !e->gameObject()->activeSelf(); }));
    EXPECT_FALSE(arrow->colisionCollider->enabled()) << "the arrow reacted to the contact";
    EXPECT_TRUE(e->gameObject()->activeSelf()) << "the old enemy is still in play in the frame of the hit";
    EXPECT_EQ(arrow->gameObject()->parent(), PartOf(e, RagdollPartType::Chest)->gameObject());
    EXPECT_TRUE(std::none_of(arrows_->activeArrowsList.begin(), arrows_->activeArrowsList.end(),
                             [arrow](const engine::Ref<ArrowRefs>& r) { return r.get() == arrow; }));
    EXPECT_TRUE(Ticks(5, [&] { return !e->gameObject()->activeSelf(); })) << "replaced on a later frame";
  }
}

}  // namespace enemyhitrules
