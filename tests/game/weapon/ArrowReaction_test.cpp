// An arrow's own reaction to the first thing it flies into, in the real game scene: real arrow
// templates are released as the bow releases them, fly under ArrowMoveLogic and meet the target
// through the physics world. One row per (arrow kind, skill, what it hits): how the arrow ends
// (stuck in what it hit, switched off, or flying on without a collider), which effect plays,
// and which environment channel goes out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/ArrowFeature.h"
#include "game/core/BowFeature.h"
#include "game/core/CollisionCatcher.h"
#include "game/core/EnemyFeature.h"
#include "game/core/EnvFeature.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/EnemyStageRefs.h"
#include "game/enemy/Ragdoll.h"
#include "game/enemy/RagdollPartRefs.h"
#include "game/level/GameSceneTest.h"
#include "game/level/LevelRefs.h"
#include "game/weapon/ArrowRefs.h"

namespace arrowreaction {

enum class Target { Ground, Water, Barrel, Rock, Meteor, Tornado, Sky, Head, Chest, Leg };
enum class End { Stuck, Deactivated, FliesOn };
enum class Fx { None, Head, Collision };
enum class Raised { None, Tornado, Meteor, IceSpikes };

struct Row {
  EnumArrowType arrow;
  bool skill;  // isFirstSkillActive on the released arrow
  Target target;
  End end;
  Fx fx;
  Raised raised;
};

const char* TargetName(Target t) {
  static const char* kNames[] = {"ground",  "water", "barrel", "rock",  "meteor",
                                 "tornado", "sky",   "head",   "chest", "leg"};
  return kNames[static_cast<int>(t)];
}

class ArrowReactionTest : public GameSceneTest {
 protected:
  void SetUp() override {
    StartGame(5);
    ASSERT_TRUE(TickUntil([&] { return spawns_ == 1; }, 5.0f));
    arrows_ = scene_->Find<ArrowFeature>();
    bow_ = scene_->Find<BowFeature>();
    env_ = scene_->Find<EnvFeature>();
    ASSERT_TRUE(arrows_ && arrows_->Settings && bow_ && env_ && env_->Settings && enemies_->Settings);
    ASSERT_FALSE(enemies_->stagesList.empty());
    levelRoot_ = level_->level->gameObject();
    env_->OnTornadoSpawn.Subscribe([this](engine::Collider* c, ArrowRefs* a) {
      raised_.push_back(Raised::Tornado);
      tornadoCollider_ = c;
      tornadoArrow_ = a;
    });
    env_->OnMeteorSpawn.Subscribe([this](glm::vec3 p) {
      raised_.push_back(Raised::Meteor);
      spawnPosition_ = p;
    });
    env_->OnIceSpikesSpawn.Subscribe([this](glm::vec3 p) {
      raised_.push_back(Raised::IceSpikes);
      spawnPosition_ = p;
    });
  }

  // A plain trigger on one of the game's layers, for the things that have no template of their own.
  engine::Collider* LayerTrigger(const char* name, int layer, glm::vec3 at, glm::vec3 size) {
    engine::SceneObject* o = scene_->CreateObject(name, levelRoot_);
    o->SetLayer(layer);
    o->transform().SetPosition(at);
    auto* box = o->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = size;
    return box;
  }
  engine::SceneObject* FromTemplate(const char* key, glm::vec3 at) {
    engine::SceneObject* tmpl = engine::Assets::GetTemplate(key);
    EXPECT_TRUE(tmpl) << key;
    return scene_->Instantiate(*tmpl, levelRoot_, at, glm::quat(1, 0, 0, 0));
  }
  static RagdollPartRefs* PartNamed(EnemyRefs* e, const std::string& name) {
    for (auto& p : e->ragdoll->Parts)
      if (p && p->gameObject()->name() == name) return p.get();
    return nullptr;
  }
  static glm::vec3 CenterOf(engine::Collider* c) { return c->transform().TransformPoint(c->center); }

  // Builds the row's target in its own lane; gives the collider the arrow must meet, the point
  // to aim at and the direction to come from.
  engine::Collider* BuildTarget(Target t, glm::vec3 lane, glm::vec3& aim, glm::vec3& from) {
    from = glm::vec3(0, 0, -1);  // straight along +Z unless said otherwise
    switch (t) {
      case Target::Ground:
      case Target::Water: {
        engine::SceneObject* o = FromTemplate(t == Target::Ground ? "Ground" : "Water", lane);
        if (t == Target::Ground) o->transform().SetLocalScale({8, 1, 8});
        aim = lane;
        from = glm::normalize(glm::vec3(0, 1, -1));  // coming down at 45 degrees
        return o->GetComponent<engine::Collider>();
      }
      case Target::Barrel:
      case Target::Rock: {
        engine::SceneObject* o = FromTemplate(t == Target::Barrel ? "Barrel" : "Rock_1", lane);
        auto* c = o->GetComponentInChildren<engine::Collider>();
        aim = CenterOf(c);
        return c;
      }
      case Target::Meteor:
        aim = lane;
        return LayerTrigger("Meteor", engine::Layers::Meteor, lane, glm::vec3(1.5f));
      case Target::Tornado:
        aim = lane;
        return LayerTrigger("Tornado", engine::Layers::Tornado, lane, glm::vec3(2.0f, 4.0f, 2.0f));
      case Target::Sky: {
        aim = lane;
        // A rock behind the sky: an arrow that passes the sky must not stick in it.
        FromTemplate("Rock_1", lane + glm::vec3(0.0f, -0.4f, 4.0f));
        return LayerTrigger("Sky", engine::Layers::Sky, lane, glm::vec3(20.0f, 20.0f, 0.5f));
      }
      case Target::Head:
      case Target::Chest:
      case Target::Leg: {
        // A real enemy, announced as the game announces enemies created in play.
        engine::SceneObject* stage = enemies_->stagesList[0]->gameObject();
        engine::SceneObject* o = FromTemplate("Enemy_Default", lane);
        o->SetParent(stage, true);
        auto* e = o->GetComponent<EnemyRefs>();
        enemies_->OnEnemySpawned.Raise(e);
        // The lower leg stands for every part that is neither head nor chest: nothing else of
        // the body is in front of it.
        RagdollPartRefs* part = PartNamed(e, t == Target::Head ? "Head" : t == Target::Chest ? "Chest" : "LeftLeg");
        EXPECT_TRUE(part);
        if (!part) return nullptr;
        aim = CenterOf(part->Collider.get());
        return part->Collider.get();
      }
    }
    return nullptr;
  }

  // Releases a real arrow of this kind as the bow does: into the level, collider on, in the
  // list of arrows in flight, subscribed through the bow hub.
  ArrowRefs* Release(EnumArrowType type, bool skill, glm::vec3 at, glm::vec3 forward, engine::Collider* target) {
    engine::SceneObject* tmpl = engine::Assets::GetTemplate(ArrowKey(type));
    EXPECT_TRUE(tmpl);
    engine::SceneObject* o = scene_->Instantiate(*tmpl, levelRoot_, at, engine::Transform::LookRotation(forward));
    auto* arrow = o->GetComponent<ArrowRefs>();
    arrow->Type = type;
    arrow->isFirstSkillActive = skill;
    arrow->colisionCollider->SetEnabled(true);
    arrows_->activeArrowsList.emplace_back(arrow);
    // Subscribed before the game's reaction, so it notes the arrow's pose at its first touch
    // before anything has reacted to it, and that pose as seen from the target.
    touched_ = false;
    arrow->collisionCatcher->OnTriggerEnterEvent.Subscribe([this, arrow, target](engine::Collider*) {
      if (touched_) return;
      touched_ = true;
      touchPosition_ = arrow->transform().position();
      const engine::Transform& t = target->transform();
      touchLocalPosition_ = t.InverseTransformPoint(touchPosition_);
      touchLocalRotation_ = glm::inverse(t.rotation()) * arrow->transform().rotation();
    });
    bow_->OnSubscribeArrow.Raise(arrow);
    return arrow;
  }

  bool InFlightList(ArrowRefs* a) const {
    const auto& l = arrows_->activeArrowsList;
    return std::any_of(l.begin(), l.end(), [a](const engine::Ref<ArrowRefs>& r) { return r.get() == a; });
  }
  static bool AnyCollisionEffectPlaying(ArrowRefs* a) {
    return std::any_of(a->collisionEffect.begin(), a->collisionEffect.end(),
                       [](const engine::Ref<engine::ParticleSystem>& p) { return p && p->isPlaying(); });
  }

  ArrowFeature* arrows_ = nullptr;
  BowFeature* bow_ = nullptr;
  EnvFeature* env_ = nullptr;
  engine::SceneObject* levelRoot_ = nullptr;
  std::vector<Raised> raised_;
  engine::Collider* tornadoCollider_ = nullptr;
  ArrowRefs* tornadoArrow_ = nullptr;
  glm::vec3 spawnPosition_{0.0f};
  bool touched_ = false;
  glm::vec3 touchPosition_{0.0f};
  glm::vec3 touchLocalPosition_{0.0f};
  glm::quat touchLocalRotation_{1, 0, 0, 0};
};

TEST_F(ArrowReactionTest, EveryKindReactsToWhatItHits) {
  // The settings name the game's own layers, which the targets below are built on.
  EXPECT_EQ(env_->Settings->GroundLayer, engine::LayerMask::Bit(engine::Layers::Ground));
  EXPECT_EQ(env_->Settings->SkyLayer, engine::LayerMask::Bit(engine::Layers::Sky));
  EXPECT_EQ(env_->Settings->TornadoLayer, engine::LayerMask::Bit(engine::Layers::Tornado));
  EXPECT_EQ(enemies_->Settings->RagdollLayer, engine::LayerMask::Bit(engine::Layers::Ragdoll));

  using A = EnumArrowType;
  using T = Target;
  using E = End;
  using F = Fx;
  using R = Raised;
  const std::vector<Row> rows = {
      // A tornado arrow: the sky lets it through whatever its skill, a tornado swallows it, a
      // head takes it as a head hit, anything else raises a tornado where it sticks.
      {A::Tornado, false, T::Sky, E::FliesOn, F::None, R::None},
      {A::Tornado, true, T::Sky, E::FliesOn, F::None, R::None},
      {A::Tornado, false, T::Tornado, E::Deactivated, F::None, R::None},
      {A::Tornado, false, T::Head, E::Stuck, F::Head, R::None},
      {A::Tornado, false, T::Chest, E::Stuck, F::Collision, R::Tornado},
      {A::Tornado, false, T::Leg, E::Stuck, F::Collision, R::Tornado},
      {A::Tornado, false, T::Ground, E::Stuck, F::Collision, R::Tornado},
      {A::Tornado, true, T::Water, E::Stuck, F::Collision, R::Tornado},
      {A::Tornado, false, T::Barrel, E::Stuck, F::Collision, R::Tornado},
      {A::Tornado, false, T::Meteor, E::Stuck, F::Collision, R::Tornado},
      {A::Tornado, false, T::Rock, E::Stuck, F::Collision, R::Tornado},
      // Body parts: a head hit plays the head effect, except for a dragon arrow.
      {A::Default, false, T::Head, E::Stuck, F::Head, R::None},
      {A::Fire, true, T::Head, E::Stuck, F::Head, R::None},
      {A::Ice, true, T::Head, E::Stuck, F::Head, R::None},
      {A::Holy, false, T::Head, E::Stuck, F::Head, R::None},
      {A::Demonic, false, T::Head, E::Stuck, F::Head, R::None},
      {A::Dragon, false, T::Head, E::Stuck, F::Collision, R::None},
      {A::Dragon, false, T::Chest, E::Stuck, F::Collision, R::None},
      {A::Electro, false, T::Chest, E::Stuck, F::Collision, R::None},
      {A::Magic, false, T::Leg, E::Stuck, F::Collision, R::None},
      // A tornado swallows every other kind too.
      {A::Ice, false, T::Tornado, E::Deactivated, F::None, R::None},
      {A::Default, true, T::Tornado, E::Deactivated, F::None, R::None},
      // The sky takes the kinds with a sky reaction and lets the others fly on.
      {A::Default, true, T::Sky, E::Deactivated, F::None, R::None},
      {A::Electro, true, T::Sky, E::Deactivated, F::None, R::None},
      {A::Magic, true, T::Sky, E::Deactivated, F::None, R::None},
      {A::Default, false, T::Sky, E::FliesOn, F::None, R::None},
      {A::Electro, false, T::Sky, E::FliesOn, F::None, R::None},
      {A::Magic, false, T::Sky, E::FliesOn, F::None, R::None},
      {A::Fire, true, T::Sky, E::FliesOn, F::None, R::None},
      {A::Ice, true, T::Sky, E::FliesOn, F::None, R::None},
      {A::Holy, false, T::Sky, E::FliesOn, F::None, R::None},
      // The ground: ice and fire skills summon, everything else just sticks.
      {A::Ice, true, T::Ground, E::Stuck, F::None, R::IceSpikes},
      {A::Fire, true, T::Ground, E::Stuck, F::None, R::Meteor},
      {A::Ice, false, T::Ground, E::Stuck, F::None, R::None},
      {A::Fire, false, T::Ground, E::Stuck, F::None, R::None},
      {A::Electro, true, T::Ground, E::Stuck, F::None, R::None},
      {A::Default, false, T::Ground, E::Stuck, F::None, R::None},
      {A::Universe, true, T::Ground, E::Stuck, F::None, R::None},
      // Any other layer: the arrow sticks and summons nothing, whatever its skill.
      {A::Ice, true, T::Water, E::Stuck, F::None, R::None},
      {A::Electro, false, T::Water, E::Stuck, F::None, R::None},
      {A::Fire, true, T::Barrel, E::Stuck, F::None, R::None},
      {A::Holy, false, T::Barrel, E::Stuck, F::None, R::None},
      {A::Magic, true, T::Meteor, E::Stuck, F::None, R::None},
      {A::Default, false, T::Rock, E::Stuck, F::None, R::None},
  };

  const float speed = arrows_->Settings->MoveSpeed;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(::testing::Message() << "row " << i << ": " << ArrowKey(row.arrow) << (row.skill ? " with skill" : "")
                                      << " into " << TargetName(row.target));
    raised_.clear();
    tornadoCollider_ = nullptr;
    tornadoArrow_ = nullptr;
    // Each row in its own lane, high above and away from the level.
    const glm::vec3 lane(300.0f + 12.0f * static_cast<float>(i), 40.0f, 0.0f);
    glm::vec3 aim, from;
    engine::Collider* target = BuildTarget(row.target, lane, aim, from);
    ASSERT_TRUE(target);
    ArrowRefs* arrow = Release(row.arrow, row.skill, aim + from * 3.0f, -from, target);

    ASSERT_TRUE(Ticks(60, [&] { return !arrow->colisionCollider->enabled(); })) << "the arrow touched nothing";
    ASSERT_TRUE(touched_);

    EXPECT_EQ(InFlightList(arrow), row.end == End::FliesOn);
    switch (row.end) {
      case End::Stuck:
        EXPECT_TRUE(arrow->gameObject()->activeInHierarchy());
        EXPECT_EQ(arrow->gameObject()->parent(), target->gameObject())
            << "sticks in what it hit, not in '" << arrow->gameObject()->parent()->name() << "' on layer "
            << arrow->gameObject()->parent()->layer();
        // Where it touched, and from then on moving with what it hit.
        EXPECT_NEAR(glm::distance(arrow->transform().localPosition(), touchLocalPosition_), 0.0f, 1e-3f)
            << "keeps its world pose";
        EXPECT_NEAR(glm::abs(glm::dot(arrow->transform().localRotation(), touchLocalRotation_)), 1.0f, 1e-4f);
        break;
      case End::Deactivated:
        EXPECT_FALSE(arrow->gameObject()->activeSelf());
        break;
      case End::FliesOn: {
        EXPECT_TRUE(arrow->gameObject()->activeSelf());
        EXPECT_EQ(arrow->gameObject()->parent(), levelRoot_);
        const glm::vec3 before = arrow->transform().position();
        Ticks(30);  // past the rock behind the sky
        EXPECT_EQ(arrow->gameObject()->parent(), levelRoot_) << "hits nothing after the sky";
        EXPECT_TRUE(InFlightList(arrow));
        EXPECT_FALSE(arrow->colisionCollider->enabled());
        const glm::vec3 moved = arrow->transform().position() - before;
        EXPECT_NEAR(glm::length(moved), speed * 30.0f * kFrame, 0.05f) << "flies on at its speed";
        EXPECT_NEAR(glm::dot(glm::normalize(moved), -from), 1.0f, 1e-3f) << "in a straight line";
        break;
      }
    }
    if (row.end != End::Deactivated) {
      EXPECT_EQ(arrow->headEffect->isPlaying(), row.fx == Fx::Head);
      EXPECT_EQ(AnyCollisionEffectPlaying(arrow), row.fx == Fx::Collision);
    }
    const std::vector<Raised> expected =
        row.raised == Raised::None ? std::vector<Raised>{} : std::vector<Raised>{row.raised};
    EXPECT_EQ(raised_, expected);
    if (row.raised == Raised::Tornado) {
      EXPECT_EQ(tornadoCollider_, target);
      EXPECT_EQ(tornadoArrow_, arrow);
    }
    if (row.raised == Raised::Meteor || row.raised == Raised::IceSpikes) {
      EXPECT_NEAR(glm::distance(spawnPosition_, touchPosition_), 0.0f, 1e-4f) << "at the arrow's position on contact";
    }
  }
}

// Arrows released together from one pose (a universe shot with its skill sends two copies with
// the first) fly side by side into one body part: each reacts once, to the part, and never to
// the other arrows.
TEST_F(ArrowReactionTest, ArrowsReleasedTogetherEachStickInThePartOnce) {
  const glm::vec3 lane(-200.0f, 40.0f, 0.0f);
  glm::vec3 aim, from;
  engine::Collider* chest = BuildTarget(Target::Chest, lane, aim, from);
  ASSERT_TRUE(chest);
  std::vector<ArrowRefs*> volley;
  for (EnumArrowType t : {EnumArrowType::Default, EnumArrowType::Fire, EnumArrowType::Electro})
    volley.push_back(Release(t, false, aim + from * 3.0f, -from, chest));
  int reactions = 0;
  for (ArrowRefs* a : volley)
    a->collisionCatcher->OnTriggerEnterEvent.Subscribe([&](engine::Collider*) { ++reactions; });
  ASSERT_TRUE(Ticks(60, [&] {
    return std::none_of(volley.begin(), volley.end(), [](ArrowRefs* a) { return a->colisionCollider->enabled(); });
  }));
  for (ArrowRefs* a : volley) EXPECT_TRUE(AnyCollisionEffectPlaying(a));
  Ticks(5);
  EXPECT_EQ(reactions, 3) << "one contact per arrow";
  for (ArrowRefs* a : volley) {
    EXPECT_EQ(a->gameObject()->parent(), chest->gameObject())
        << "stuck in '" << a->gameObject()->parent()->name() << "'";
    EXPECT_FALSE(InFlightList(a));
  }
}

}  // namespace arrowreaction
