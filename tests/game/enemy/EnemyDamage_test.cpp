// Hits on enemies built from the real templates: the hit table, the death check, knock-back and
// getting up, the elemental effects with the timings that matter, the magic transformation and
// the revive. Arrow contacts are delivered through the body parts' collision catchers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/enemies/EnemyTemplates.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/ArrowFeature.h"
#include "game/core/CollisionCatcher.h"
#include "game/core/EnemyFeature.h"
#include "game/core/EnvFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/VibroFeature.h"
#include "game/enemy/EnemyCollideReactionLogic.h"
#include "game/enemy/EnemyGetDamageLogic.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/EnemyStageRefs.h"
#include "game/enemy/EnemyTextRefs.h"
#include "game/enemy/Ragdoll.h"
#include "game/env/TornadoRefs.h"
#include "game/level/LevelRefs.h"
#include "game/weapon/ArrowRefs.h"
#include "game/weapon/FreezeEffectRefs.h"

namespace enemydamage {

// Builds a small scene by hand, sends arrow and meteor contacts or enemy events into it, and
// checks what happens to the enemies. The fixture puts the features on one object, a level with a
// single stage on another and the two logic components on a third, then records the raised events
// in counters and lists. A test spawns enemies from their templates, hits a body part through its
// catcher, and reads the outcome at once or after running the scene for a set time. Contacts act
// inside the call that raises them, while burns, thaws, getting up and magic loads need frames to
// pass. Times are turned into frames of this fixed length.
constexpr float kFrame = 1.0f / 60.0f;

// Enemy types without a case of their own fall back to the plain template, so a new element used
// in the hit table needs a case here or its rows would test the wrong enemy.
const char* KeyOf(EnumEnemyType t) {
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

class EnemyDamageTest : public ::testing::Test {
 protected:
  // The order matters: the features and the stage are there before the logic components are added,
  // and the frames run before the settings are checked. A failed assertion here makes the test
  // framework skip the test body, so tests can read the settings without checking them again.
  void SetUp() override {
    content::RegisterEnemyTemplates();
    engine::SceneObject* hubs = scene.CreateObject("Hubs");
    enemies = hubs->AddComponent<EnemyFeature>();
    arrows = hubs->AddComponent<ArrowFeature>();
    env = hubs->AddComponent<EnvFeature>();
    level = hubs->AddComponent<LevelFeature>();
    vibro = hubs->AddComponent<VibroFeature>();
    engine::SceneObject* levelRoot = scene.CreateObject("Level");
    level->level = levelRoot->AddComponent<LevelRefs>();
    stage = scene.CreateObject("EnemyCamp", levelRoot)->AddComponent<EnemyStageRefs>();
    enemies->stagesList.emplace_back(stage);
    engine::SceneObject* logic = scene.CreateObject("Logic");
    reactions = logic->AddComponent<EnemyCollideReactionLogic>();
    damage = logic->AddComponent<EnemyGetDamageLogic>();
    Tick(3);  // the hubs' settings arrive
    ASSERT_TRUE(enemies->Settings && arrows->Settings && env->Settings);

    enemies->OnDeadEnemy.Subscribe([this] { ++dead; });
    // These subscribers append a word when their event is raised, so the list holds both which
    // effects came and in what order. Only the word is kept, not the enemy, so a test with several
    // enemies cannot tell them apart in this list.
    enemies->OnLethalEnemy.Subscribe([this](EnemyRefs*) { effects.push_back("lethal"); });
    enemies->OnImmunityEnemy.Subscribe([this](EnemyRefs*) { effects.push_back("immune"); });
    enemies->OnHeadShotEnemy.Subscribe([this](EnemyRefs*) { effects.push_back("headshot"); });
    enemies->OnFireEnemy.Subscribe([this](EnemyRefs*, float) { effects.push_back("burn"); });
    enemies->OnFreezeEnemy.Subscribe([this](EnemyRefs*, bool) { effects.push_back("freeze"); });
    enemies->OnFireFreezeDead.Subscribe([this](EnemyRefs*) { effects.push_back("firefreeze"); });
    enemies->OnShockEnemy.Subscribe([this](EnemyRefs*, float) { effects.push_back("shock"); });
    enemies->OnHolyEnemy.Subscribe([this](EnemyRefs*, bool) { effects.push_back("holy"); });
    env->OnDragonSpawn.Subscribe([this](EnemyRefs*, RagdollPartRefs*) { effects.push_back("dragon"); });
    env->OnHellPortalSpawn.Subscribe([this](EnemyRefs*) { effects.push_back("portal"); });
    enemies->OnArrowKinematicReaction.Subscribe([this](EnemyRefs*, RagdollPartRefs*, glm::vec3 d, bool up) {
      knocks.push_back({d, up});
    });
  }

  void Tick(int frames) {
    for (int i = 0; i < frames; ++i) scene.Tick(kFrame);
  }
  // Adding a half rounds to the nearest whole frame. 1.5 seconds gives 90 frames and 0.35 gives
  // 21; plain truncation could lose a frame when the division lands just under a whole number.
  void TickSeconds(float s) { Tick(static_cast<int>(s / kFrame + 0.5f)); }

  // The enemy joins the stage's list before the spawn event is raised, so a subscriber that looks
  // through the stage already finds it there. The list is what the magic, revive and frozen-body
  // tests count on.
  EnemyRefs* Spawn(const std::string& key, bool announce = true) {
    engine::SceneObject* tmpl = engine::Assets::GetTemplate(key);
    EXPECT_TRUE(tmpl) << key;
    engine::SceneObject* o = scene.Instantiate(*tmpl, stage->gameObject());
    auto* e = o->GetComponent<EnemyRefs>();
    stage->enemies.emplace_back(e);
    if (announce) enemies->OnEnemySpawned.Raise(e);
    return e;
  }

  // Makes a bare arrow instead of one from a template: a type, the arrow layer and a trigger box
  // are what the hit needs. It stays where it is placed, since the contact is raised by hand and
  // not found by the physics.
  ArrowRefs* Arrow(EnumArrowType type) {
    engine::SceneObject* o = scene.CreateObject("Arrow");
    o->SetLayer(engine::Layers::Arrow);
    auto* a = o->AddComponent<ArrowRefs>();
    a->Type = type;
    auto* box = o->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    a->colisionCollider = box;
    o->transform().SetPosition({0, 1, -3});
    return a;
  }

  // Gives null when the ragdoll has no part of that type. Hit and BodyDown use the result
  // unchecked, so they may only be asked for parts the template really has.
  static RagdollPartRefs* PartOf(EnemyRefs* e, RagdollPartType type) {
    for (auto& p : e->ragdoll->Parts)
      if (p->PartType == type) return p.get();
    return nullptr;
  }

  // The handlers run inside Raise, which is why tests can check health, events and knocks on the
  // next line without a tick. Each call makes a new arrow, so two hits in a row are two separate
  // arrows.
  void Hit(EnemyRefs* e, RagdollPartType part, EnumArrowType type) {
    ArrowRefs* a = Arrow(type);
    PartOf(e, part)->CollisionCatcher->OnTriggerEnterEvent.Raise(a->colisionCollider.get());
  }

  // The chest stands for the whole body: it is kinematic while animation drives the enemy and
  // dynamic once physics has it. This does not hold for an enemy lifted by a holy arrow, whose
  // chest stays kinematic while the limbs hang loose, so that test looks at the arm as well.
  static bool BodyDown(EnemyRefs* e) { return !PartOf(e, RagdollPartType::Chest)->Rigidbody->isKinematic(); }

  engine::Scene scene;
  EnemyFeature* enemies = nullptr;
  ArrowFeature* arrows = nullptr;
  EnvFeature* env = nullptr;
  LevelFeature* level = nullptr;
  VibroFeature* vibro = nullptr;
  EnemyStageRefs* stage = nullptr;
  EnemyCollideReactionLogic* reactions = nullptr;
  EnemyGetDamageLogic* damage = nullptr;
  int dead = 0;
  std::vector<std::string> effects;
  // One knock-back as it was raised. The flag says whether the enemy may get up again afterwards;
  // false leaves the body down for good.
  struct Knock {
    glm::vec3 direction;
    bool afterWakeUp;
  };
  std::vector<Knock> knocks;
};

// ---- the hit table ----

enum class KnockKind { None, GetsUp, StaysDown, StraightUp };

// One row of the table. Health is compared with the 4 points a fresh enemy has, and the effects
// must match in the order they are raised, not just as a set.
struct HitCase {
  EnumArrowType arrow;
  EnumEnemyType enemy;
  RagdollPartType part;
  int health;  // right after the hit
  std::vector<std::string> effects;
  KnockKind knock;
};

TEST_F(EnemyDamageTest, HitTable) {
  using A = EnumArrowType;
  using E = EnumEnemyType;
  using P = RagdollPartType;
  using K = KnockKind;
  // Read the health column against 4: a plain arrow takes one point and leaves 3, an electric one
  // leaves 2, and ice leaves 1 whatever was there. A head shot gives 0 and replaces the arrow's
  // own effect, so a fire arrow in the head raises no burn. Holy and dragon arrows are the
  // exception in these rows: in the head they still act by their own rule, leaving 4 and 3.
  const std::vector<HitCase> cases = {
      {A::Default, E::Default, P::Chest, 3, {}, K::GetsUp},
      {A::Default, E::Default, P::Head, 0, {"headshot"}, K::GetsUp},
      {A::Default, E::Default, P::Arm, 3, {}, K::GetsUp},
      {A::Fire, E::Default, P::Chest, 3, {"burn"}, K::GetsUp},
      {A::Fire, E::Default, P::Head, 0, {"headshot"}, K::GetsUp},
      {A::Fire, E::Fire, P::Chest, 3, {"immune"}, K::None},
      {A::Fire, E::Ice, P::Chest, 0, {"lethal"}, K::GetsUp},
      {A::Ice, E::Default, P::Chest, 1, {"freeze"}, K::None},
      {A::Ice, E::Ice, P::Chest, 3, {"immune"}, K::None},
      {A::Ice, E::Fire, P::Chest, 1, {"firefreeze", "lethal"}, K::None},
      {A::Ice, E::Electro, P::Chest, 0, {"lethal"}, K::GetsUp},
      {A::Ice, E::Fire, P::Head, 0, {"headshot"}, K::GetsUp},
      {A::Electro, E::Default, P::Chest, 2, {"shock"}, K::None},
      {A::Electro, E::Electro, P::Chest, 3, {"immune"}, K::None},
      {A::Electro, E::Default, P::Head, 0, {"headshot"}, K::GetsUp},
      {A::Universe, E::Default, P::Chest, 3, {}, K::None},
      {A::Magic, E::Default, P::Chest, 4, {}, K::None},
      {A::Magic, E::Default, P::Head, 0, {"headshot"}, K::GetsUp},
      {A::Tornado, E::Default, P::Chest, 4, {}, K::None},
      {A::Tornado, E::Default, P::Head, 0, {"headshot"}, K::GetsUp},
      {A::Holy, E::Default, P::Head, 4, {"holy"}, K::StaysDown},
      {A::Holy, E::Fire, P::Chest, 4, {"holy"}, K::StaysDown},
      {A::Dragon, E::Default, P::Head, 3, {"dragon"}, K::StraightUp},
      {A::Demonic, E::Electro, P::Chest, 4, {"portal"}, K::StaysDown},
  };
  // No frame runs inside this loop, so the table covers only what the contact does at once. That
  // is why ice on a fire enemy is listed with 1 point although the enemy dies a second later.
  for (const HitCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "arrow " << static_cast<int>(c.arrow) << " enemy " << static_cast<int>(c.enemy)
                                      << " part " << static_cast<int>(c.part));
    EnemyRefs* e = Spawn(KeyOf(c.enemy));
    // Cleared after the spawn, so the lists hold only what this row's hit raises.
    effects.clear();
    knocks.clear();
    Hit(e, c.part, c.arrow);
    EXPECT_EQ(e->healthPoints, c.health);
    std::vector<std::string> seen;
    // Ice on a fire enemy may also raise the ordinary freeze event, and the table does not pin
    // down whether or when. Dropping that word for this one pair turns firefreeze, freeze, lethal
    // into firefreeze, lethal; in other rows a freeze still counts.
    for (auto& s : effects)
      if (s != "freeze" || c.arrow != EnumArrowType::Ice || c.enemy != EnumEnemyType::Fire) seen.push_back(s);
    EXPECT_EQ(seen, c.effects);
    if (c.knock == K::None) {
      EXPECT_TRUE(knocks.empty());
    } else {
      // This has to stop the test on failure, because the lines below read the first knock.
      ASSERT_EQ(knocks.size(), 1u);
      EXPECT_EQ(knocks[0].afterWakeUp, c.knock == K::GetsUp);
      if (c.knock == K::StraightUp) {
        EXPECT_EQ(knocks[0].direction, glm::vec3(0, 1, 0));
      }
      EXPECT_EQ(BodyDown(e), true);
    }
    // Checks the other direction too: a hit without a knock-back must leave the body to the
    // animation, even when it costs health.
    EXPECT_EQ(BodyDown(e), c.knock != K::None);
    e->gameObject()->SetActive(false);  // out of the way of the next case
  }
}

// ---- death ----

TEST_F(EnemyDamageTest, DeathIsRaisedOnceAndLaterHitsOnlyPushTheBody) {
  EnemyRefs* e = Spawn("Enemy_Default");
  // Switched on by hand so that finding it off after the head shot shows that death stopped the
  // walk.
  e->isMove = true;
  Hit(e, RagdollPartType::Head, EnumArrowType::Default);
  EXPECT_EQ(dead, 1);
  EXPECT_FALSE(e->isMove);
  EXPECT_TRUE(BodyDown(e));
  EXPECT_EQ(e->skin->sharedMaterial()->name, "enemy-dead");
  ASSERT_EQ(e->gameObject()->GetComponentsInChildren<EnemyTextRefs>(true).size(), 1u);

  // The head-shot text pops up, then fades out and stays under the enemy.
  EnemyTextRefs* text = e->gameObject()->GetComponentInChildren<EnemyTextRefs>(true);
  TickSeconds(1.5f);
  EXPECT_TRUE(text->Animation->isComplete());
  EXPECT_NEAR(text->Text->color.a, 0.0f, 1e-3f);

  // Forgets the knock from the head shot, so the single one counted below belongs to the hit on
  // the dead body. Health must stay at 0 and not drop below it, and the fire arrow must not start
  // a burn that could raise the death a second time.
  knocks.clear();
  Hit(e, RagdollPartType::Chest, EnumArrowType::Fire);
  EXPECT_EQ(dead, 1);
  EXPECT_EQ(knocks.size(), 1u);  // a dead body is still pushed
  EXPECT_FALSE(e->burnCoroutine.IsRunning());
  EXPECT_EQ(e->healthPoints, 0);
}

// The meteor has no arrow component, only its layer and a collider. The throw points from the
// meteor to the enemy: from z 10 to z 5 is (0, 0, -5), which normalised gives a z of -1.
TEST_F(EnemyDamageTest, MeteorKillsEvenOnATornadoAndThrowsTheBodyAway) {
  EnemyRefs* e = Spawn("Enemy_Default");
  e->isOnTornado = true;
  e->transform().SetPosition({0, 0, 5});
  Hit(e, RagdollPartType::Chest, EnumArrowType::Default);
  EXPECT_EQ(e->healthPoints, 4);  // arrows do nothing on a tornado
  engine::SceneObject* meteor = scene.CreateObject("Meteor");
  meteor->SetLayer(engine::Layers::Meteor);
  meteor->transform().SetPosition({0, 0, 10});
  auto* c = meteor->AddComponent<engine::SphereCollider>();
  PartOf(e, RagdollPartType::Arm)->CollisionCatcher->OnTriggerEnterEvent.Raise(c);
  EXPECT_EQ(dead, 1);
  EXPECT_EQ(e->ragdoll->ForcePower, 4000.0f);
  EXPECT_NEAR(e->ragdoll->ForceDirection.z, -1.0f, 1e-5f);
}

// ---- knock-back and getting up ----

TEST_F(EnemyDamageTest, SecondKnockBackHoldsTheBodyDownAFullDelayWithOneGetUpRoutine) {
  EnemyRefs* e = Spawn("Enemy_Default");
  // The animator's flag is what decides whether the enemy walks again after getting up. With it
  // off the enemy gets up and stands, as the next test shows.
  e->animator->SetBool(enemies->Move, true);
  e->isMove = true;
  const float delay = enemies->Settings->WakeUpDelay;
  const float duration = enemies->Settings->WakeUpDuration;
  Hit(e, RagdollPartType::Chest, EnumArrowType::Default);
  EXPECT_FALSE(e->isMove);
  ASSERT_TRUE(e->wakeUpCoroutine.IsRunning());
  // The same id after the second hit, together with a count of one running routine, shows that the
  // hit prolonged the waiting routine. A second routine would get the body up on the first hit's
  // schedule.
  const uint64_t first = e->wakeUpCoroutine.id();
  TickSeconds(2.0f);
  Hit(e, RagdollPartType::Arm, EnumArrowType::Default);
  EXPECT_EQ(e->wakeUpCoroutine.id(), first);
  EXPECT_EQ(reactions->runningRoutineCount(), 1);
  // Now 2 seconds plus the delay less 0.3 have passed since the first hit, so a wait counted from
  // that hit would be over. Counted from the second hit it has 0.3 left, and the next step goes
  // 0.3 past it.
  TickSeconds(delay - 0.3f);
  EXPECT_TRUE(BodyDown(e)) << "got up before a full delay after the last hit";
  TickSeconds(0.6f);
  EXPECT_FALSE(BodyDown(e)) << "getting up";
  EXPECT_FALSE(e->isMove);
  TickSeconds(duration + 0.1f);
  EXPECT_TRUE(e->ragdoll->Animator->enabled());
  EXPECT_TRUE(e->isMove);
  EXPECT_FALSE(e->wakeUpCoroutine.IsRunning());
}

TEST_F(EnemyDamageTest, StoppedEnemyGetsUpButStandsAndStayDownKindsNeverGetUp) {
  EnemyRefs* stopped = Spawn("Enemy_Default");
  EnemyRefs* holy = Spawn("Enemy_Default");
  Hit(stopped, RagdollPartType::Chest, EnumArrowType::Default);  // "isWalk" is off
  // The knock is raised directly, with getting up refused, so nothing of the holy effect itself,
  // such as its delayed kill, can blur the result.
  enemies->OnArrowKinematicReaction.Raise(holy, PartOf(holy, RagdollPartType::Chest), glm::vec3(0, 0, 1), false);
  TickSeconds(enemies->Settings->WakeUpDelay + enemies->Settings->WakeUpDuration + 0.5f);
  EXPECT_FALSE(BodyDown(stopped));
  EXPECT_FALSE(stopped->isMove);
  EXPECT_TRUE(BodyDown(holy));
}

TEST_F(EnemyDamageTest, TornadoHoldsTheBodyByTheChestAndArrowsPassUntilItEnds) {
  EnemyRefs* e = Spawn("Enemy_Default");
  e->animator->SetBool(enemies->Move, true);
  engine::SceneObject* t = scene.CreateObject("Tornado");
  auto* tornado = t->AddComponent<TornadoRefs>();
  engine::SceneObject* funnel = scene.CreateObject("Funnel", t);
  funnel->transform().SetPosition({0, 3, 0});
  tornado->TornadoCollider = funnel->AddComponent<engine::SphereCollider>();
  tornado->AliveTimer = 1.0f;
  enemies->OnTornadoTossReaction.Raise(e, tornado);
  EXPECT_TRUE(e->isOnTornado);
  EXPECT_TRUE(BodyDown(e));
  Hit(e, RagdollPartType::Chest, EnumArrowType::Default);
  EXPECT_EQ(e->healthPoints, 4);
  int frames = 0;
  // The test counts the tornado's life down itself, one frame at a time, until the timer drops
  // below zero after about a second. The enemy has to notice the end by reading that timer.
  while (tornado->AliveTimer >= 0.0f) {
    tornado->AliveTimer -= kFrame;
    Tick(1);
    ++frames;
  }
  TickSeconds(0.4f);
  EXPECT_FALSE(e->isOnTornado);
  // Together with the 0.4 seconds above this is half a second short of the delay, counted from the
  // end of the tornado. The next step reaches 0.7 past it, so the wait must start at the end and
  // not at the toss.
  TickSeconds(enemies->Settings->WakeUpDelay - 0.9f);
  EXPECT_TRUE(BodyDown(e));
  TickSeconds(1.2f);
  EXPECT_FALSE(BodyDown(e)) << "gets up about WakeUpDelay after the tornado has gone";
  TickSeconds(enemies->Settings->WakeUpDuration + 0.2f);
  // The test never set this itself: walking comes back because the animator's flag was on.
  EXPECT_TRUE(e->isMove);
}

// ---- elemental effects ----

TEST_F(EnemyDamageTest, FreezeHoldsOneHealthPointAndTheNextHitShatters) {
  EnemyRefs* e = Spawn("Enemy_Default");
  Hit(e, RagdollPartType::Chest, EnumArrowType::Ice);
  EXPECT_TRUE(e->isFreeze);
  EXPECT_EQ(e->healthPoints, 1);
  EXPECT_TRUE(e->freezeEffect->gameObject()->activeSelf());
  EXPECT_EQ(e->skin->sharedMaterial()->name, "enemy-freeze");
  // Long enough for the gradual part of the freeze to finish: the ice covers the skin, the
  // animation has slowed to a stop and the ice has grown to full size.
  TickSeconds(2.1f);
  EXPECT_NEAR(e->skin->material()->GetFloat("ice_level"), 1.0f, 1e-3f);
  EXPECT_NEAR(e->animator->speed, 0.0f, 1e-3f);
  EXPECT_NEAR(e->freezeEffect->ice->transform().localScale().x, 1.0f, 1e-3f);

  enemies->OnFreezeEnemy.Raise(e, true);  // already frozen: nothing more
  EXPECT_EQ(e->healthPoints, 1);

  // Fetched before the shatter, because the pieces are then moved out from under the enemy to the
  // level. They have to outlast the freeze effect, which is switched off in the same step.
  engine::SceneObject* pieces = e->freezeEffect->icePieces.get();
  Hit(e, RagdollPartType::Arm, EnumArrowType::Default);
  EXPECT_EQ(dead, 1);
  EXPECT_FALSE(e->freezeEffect->gameObject()->activeSelf());
  EXPECT_EQ(pieces->parent(), level->level->gameObject());
  EXPECT_TRUE(pieces->activeSelf());
  EXPECT_FALSE(e->skin->gameObject()->activeSelf());
  TickSeconds(0.1f);
  EXPECT_FALSE(e->ragdoll->gameObject()->activeSelf());
  EXPECT_TRUE(e->gameObject()->activeSelf());
}

// The frozen body a shattered enemy leaves is a copy of its template made with the level, one for
// each enemy the level holds: every shatter takes one, placed and woken as a new copy would be,
// and a shatter past them still gets its body.
TEST_F(EnemyDamageTest, AShatteredEnemyLeavesAFrozenBodyMadeReadyWithTheLevel) {
  engine::SceneObject* tmpl = engine::Assets::GetTemplate(enemies->Settings->FrezeSkin);
  ASSERT_TRUE(tmpl);
  // Collects the objects below the root that carry the template's name, at any depth. The root
  // itself is not looked at.
  auto copiesOf = [&](engine::SceneObject* root) {
    std::vector<engine::SceneObject*> out;
    std::function<void(engine::SceneObject*)> walk = [&](engine::SceneObject* o) {
      for (int i = 0; i < o->childCount(); ++i) {
        engine::SceneObject* c = o->child(i);
        if (c->name() == tmpl->name()) out.push_back(c);
        walk(c);
      }
    };
    walk(root);
    return out;
  };
  EnemyRefs* first = Spawn("Enemy_Default");
  EnemyRefs* second = Spawn("Enemy_Default");
  // Raised by hand once two enemies stand on the stage, so two bodies are made ready. The third
  // enemy is spawned afterwards on purpose, to run past that supply.
  level->OnLevelSpawn.Raise();
  const std::vector<engine::SceneObject*> ready = copiesOf(damage->gameObject());
  ASSERT_EQ(ready.size(), 2u) << "one for each enemy of the level";
  for (engine::SceneObject* c : ready) EXPECT_FALSE(c->activeInHierarchy());
  EnemyRefs* third = Spawn("Enemy_Default");  // came after the build: no body of its own

  for (EnemyRefs* e : {first, second, third}) {
    Hit(e, RagdollPartType::Chest, EnumArrowType::Ice);
    // The ice left one health point, so this plain arrow kills the frozen enemy and shatters it.
    Hit(e, RagdollPartType::Arm, EnumArrowType::Default);
    TickSeconds(0.1f);
    const std::vector<engine::SceneObject*> body = copiesOf(e->gameObject());
    ASSERT_EQ(body.size(), 1u) << e->gameObject()->name();
    engine::SceneObject* b = body[0];
    EXPECT_EQ(b->parent(), e->gameObject());
    EXPECT_TRUE(b->activeInHierarchy());
    // The local position must equal the template's. A move to the new parent that kept the world
    // position would put the body in the wrong place.
    EXPECT_EQ(b->transform().localPosition(), tmpl->transform().localPosition());
    EXPECT_EQ(b->childCount(), tmpl->childCount());
    EXPECT_FALSE(e->skin->gameObject()->activeSelf());
    const bool made = std::find(ready.begin(), ready.end(), b) != ready.end();
    EXPECT_EQ(made, e != third) << "the level's copies first, then a new one";
  }
  EXPECT_EQ(dead, 3);
  EXPECT_TRUE(copiesOf(damage->gameObject()).empty());
}

TEST_F(EnemyDamageTest, FireEnemyHitByIceFreezesAndShattersOneSecondLater) {
  EnemyRefs* e = Spawn("Enemy_Fire");
  Hit(e, RagdollPartType::Chest, EnumArrowType::Ice);
  EXPECT_TRUE(e->isFreeze);
  TickSeconds(0.9f);
  EXPECT_EQ(dead, 0);
  TickSeconds(0.2f);
  EXPECT_EQ(dead, 1);
  EXPECT_FALSE(e->freezeEffect->gameObject()->activeSelf());
  TickSeconds(0.1f);
  EXPECT_FALSE(e->ragdoll->gameObject()->activeSelf());
}

TEST_F(EnemyDamageTest, BurnKillsAfterItsDelayAndKeepsTheBodyDown) {
  EnemyRefs* e = Spawn("Enemy_Default");
  Hit(e, RagdollPartType::Chest, EnumArrowType::Fire);
  // The burn ends half a second before the knocked-down enemy would get up, so death finds the
  // body still on the ground. The checks sit 0.1 seconds to either side of that moment.
  const float burn = enemies->Settings->WakeUpDelay - 0.5f;
  EXPECT_TRUE(e->burnEffect->activeSelf());
  EXPECT_TRUE(e->burnCoroutine.IsRunning());
  TickSeconds(burn - 0.1f);
  EXPECT_EQ(dead, 0);
  EXPECT_TRUE(e->isAlive());
  TickSeconds(0.2f);
  EXPECT_EQ(dead, 1);
  EXPECT_FALSE(e->burnEffect->activeSelf());
  // Waits out the whole time a living enemy would need to get up, to show that the wake-up begun
  // by the arrow does not raise a dead one.
  TickSeconds(enemies->Settings->WakeUpDelay + enemies->Settings->WakeUpDuration);
  EXPECT_TRUE(BodyDown(e));
}

TEST_F(EnemyDamageTest, BurningEnemyThatFreezesStillDiesAtTheBurnAndShatters) {
  EnemyRefs* e = Spawn("Enemy_Default");
  Hit(e, RagdollPartType::Chest, EnumArrowType::Fire);
  // Freezing puts out the flames but not the burn's countdown. Since the enemy is frozen when that
  // runs out, it shatters instead of just falling dead.
  enemies->OnFreezeEnemy.Raise(e, true);
  EXPECT_FALSE(e->burnEffect->activeSelf());
  TickSeconds(enemies->Settings->WakeUpDelay - 0.5f + 0.1f);
  EXPECT_EQ(dead, 1);
  TickSeconds(0.1f);
  EXPECT_FALSE(e->ragdoll->gameObject()->activeSelf());
}

TEST_F(EnemyDamageTest, ShockStunsForItsDurationAndScrollsTheSkinUnlessIce) {
  const float shock = enemies->Settings->ShockDuration;
  EnemyRefs* e = Spawn("Enemy_Default");
  EnemyRefs* ice = Spawn("Enemy_Ice");
  Hit(e, RagdollPartType::Chest, EnumArrowType::Electro);
  // Raised directly, so the ice enemy is stunned without an arrow's other effects. Its skin must
  // not scroll, while the plain enemy's does.
  enemies->OnShockEnemy.Raise(ice, shock);
  for (EnemyRefs* x : {e, ice}) {
    EXPECT_TRUE(x->isFreeze);
    EXPECT_EQ(x->animator->speed, 0.0f);
    EXPECT_TRUE(x->shockEffecct->activeSelf());
  }
  EXPECT_EQ(e->healthPoints, 2);
  TickSeconds(shock * 0.5f);
  EXPECT_GT(e->skin->material()->GetTextureOffset().x, 0.1f);
  EXPECT_EQ(ice->skin->material()->GetTextureOffset().x, 0.0f);
  TickSeconds(shock * 0.5f + 0.1f);
  for (EnemyRefs* x : {e, ice}) {
    EXPECT_FALSE(x->isFreeze);
    EXPECT_EQ(x->animator->speed, 1.0f);
    EXPECT_FALSE(x->shockEffecct->activeSelf());
  }
  EXPECT_EQ(e->skin->material()->GetTextureOffset(), glm::vec2(0.0f));

  // The shock event takes health by itself, without an arrow: an enemy with one point dies from it
  // and must not be left marked as frozen.
  EnemyRefs* weak = Spawn("Enemy_Default");
  weak->healthPoints = 1;
  enemies->OnShockEnemy.Raise(weak, shock);
  EXPECT_EQ(dead, 1);
  EXPECT_FALSE(weak->isFreeze);
}

TEST_F(EnemyDamageTest, HolyBeamKillsAfterItsWaitAndShrinksTheBody) {
  EnemyRefs* e = Spawn("Enemy_Default");
  // True asks for the beam outright; false, as in the next test, lets a random draw choose between
  // beam and lift. The beam leaves the limbs kinematic, kills between 1.6 and 1.8 seconds, and has
  // shrunk the body away by 2.2.
  enemies->OnHolyEnemy.Raise(e, true);
  TickSeconds(1.6f);
  EXPECT_TRUE(e->isAlive());
  EXPECT_TRUE(PartOf(e, RagdollPartType::Arm)->Rigidbody->isKinematic());
  TickSeconds(0.2f);
  EXPECT_EQ(dead, 1);
  EXPECT_FALSE(e->collisionCatcher->enabled());
  TickSeconds(0.4f);
  EXPECT_NEAR(e->ragdoll->transform().localScale().x, 0.0f, 1e-3f);
  // Shrunk to nothing, the body is gone from the physics: none of its parts is simulated.
  EXPECT_FALSE(e->ragdoll->gameObject()->activeSelf());
  for (auto& part : e->ragdoll->Parts) EXPECT_FALSE(part->Rigidbody->inWorld()) << part->gameObject()->name();
  EXPECT_EQ(scene.System<engine::PhysicsWorld>().awakeDynamicCount(), 0);
}

TEST_F(EnemyDamageTest, HolyArrowGivesBeamOrRaiseUpAndTheLiftSparesAGoneEnemy) {
  std::vector<EnemyRefs*> all, raised;
  int beams = 0;
  for (int i = 0; i < 12; ++i) all.push_back(Spawn("Enemy_Default"));
  // Seeded after the spawns, so random draws made while spawning cannot shift the sequence.
  engine::Random::Seed(7);  // a fixed sequence of draws; a fair coin gives both kinds among twelve
  for (EnemyRefs* e : all) enemies->OnHolyEnemy.Raise(e, false);
  TickSeconds(0.35f);
  for (EnemyRefs* e : all) {
    EXPECT_TRUE(PartOf(e, RagdollPartType::Chest)->Rigidbody->isKinematic());
    // The chest is held in both kinds, so the arm tells them apart: loose means lifted, kinematic
    // means beam.
    if (!PartOf(e, RagdollPartType::Arm)->Rigidbody->isKinematic())
      raised.push_back(e);
    else
      ++beams;
  }
  // Two are needed because one lifted enemy is destroyed next and at least one must remain to
  // check. With that one gone the deaths must come to 11 of the 12.
  ASSERT_GE(raised.size(), 2u);
  EXPECT_GE(beams, 1);
  scene.Destroy(raised.back()->gameObject());  // gone before its lift ends
  raised.pop_back();
  TickSeconds(3.0f);
  EXPECT_EQ(dead, beams + static_cast<int>(raised.size()));
  for (EnemyRefs* e : raised) {
    EXPECT_FALSE(e->isAlive());
    EXPECT_FALSE(e->gameObject()->activeSelf());
    EXPECT_NEAR(e->ragdoll->transform().localPosition().y, 10.0f, 1e-3f);
  }
}

// ---- magic transformation and revive ----

TEST_F(EnemyDamageTest, MagicOnACreatureEndsEvenWithoutARegularEnemyOfAnotherElement) {
  // Every regular key is of the creature's own element: the redraw has nothing to find and the
  // creature becomes an object.
  auto s = std::make_shared<EnemySettings>(*enemies->Settings);
  // The change is made on a copy, so the settings object that was loaded stays as it was.
  s->EnemiePrebabKeys = {{"Enemy_Default", EnumEnemyType::Default}};
  enemies->Settings = s;
  for (int i = 0; i < 6; ++i) {
    EnemyRefs* chicken = Spawn("Enemy_Chicken");
    ASSERT_TRUE(chicken->isAlternativeEnemy);
    const size_t before = stage->enemies.size();
    Hit(chicken, RagdollPartType::Chest, EnumArrowType::Magic);
    Tick(3);
    EXPECT_FALSE(chicken->gameObject()->activeSelf());
    // The creature left the stage's list and no enemy took its place. Repeated six times, since
    // the magic's outcome is drawn at random.
    EXPECT_EQ(stage->enemies.size(), before - 1);
  }
}

TEST_F(EnemyDamageTest, TransformedEnemyKeepsWalkingAndHealth) {
  auto s = std::make_shared<EnemySettings>(*enemies->Settings);
  s->EnemiePrebabKeys = {{"Enemy_Fire", EnumEnemyType::Fire}};
  s->EnemiesAlternativePrefabKeys = {"Enemy_Pig"};
  enemies->Settings = s;
  int creatures = 0;
  for (int i = 0; i < 20 && creatures < 2; ++i) {
    EnemyRefs* e = Spawn("Enemy_Default");
    // Three is neither the full 4 nor a usual spawn value, so finding it on the new enemy means
    // that it was carried over.
    e->healthPoints = 3;
    e->isMove = true;
    e->animator->SetBool(enemies->Move, true);
    Hit(e, RagdollPartType::Chest, EnumArrowType::Magic);
    Tick(3);
    ASSERT_FALSE(e->gameObject()->activeSelf());
    EnemyRefs* fresh = stage->enemies.empty() ? nullptr : stage->enemies.back().get();
    // Passes over rounds where the magic made an object, leaving the list empty or ending in an
    // old enemy. Only a new, active enemy with the 3 points counts, and at least one such round
    // must come up in the 20.
    if (!fresh || fresh == e || !fresh->gameObject()->activeSelf() || fresh->healthPoints != 3) continue;
    ++creatures;
    EXPECT_TRUE(fresh->isMove);
    EXPECT_TRUE(fresh->animator->GetBool(enemies->Move));
    // The new enemy reacts to arrows like any other.
    Hit(fresh, RagdollPartType::Head, EnumArrowType::Default);
    EXPECT_FALSE(fresh->isAlive());
    fresh->gameObject()->SetActive(false);
  }
  EXPECT_GE(creatures, 1);
}

TEST_F(EnemyDamageTest, TwoMagicHitsBeforeTheLoadReplaceTheEnemyOnce) {
  for (int round = 0; round < 4; ++round) {
    EnemyRefs* e = Spawn("Enemy_Default");
    // Both hits land before a frame runs, so the second finds the replacement asked for but not
    // yet there.
    Hit(e, RagdollPartType::Chest, EnumArrowType::Magic);
    Hit(e, RagdollPartType::Arm, EnumArrowType::Magic);
    Tick(3);
    int standing = 0;
    for (auto& ref : stage->enemies)
      if (ref && ref->gameObject()->activeSelf()) {
        ++standing;
        EXPECT_EQ(ref->healthPoints, 4);
        ref->gameObject()->SetActive(false);
      }
    // None standing is fine too, as the enemy may have become an object. Two would mean that both
    // hits brought a replacement. Those found are switched off above, so the next round counts
    // only its own.
    EXPECT_LE(standing, 1);
  }
}

TEST_F(EnemyDamageTest, ReviveShrinksTheStageAwayWithoutDeathEffects) {
  EnemyRefs* a = Spawn("Enemy_Default");
  EnemyRefs* b = Spawn("Enemy_Ice");
  // Index 0 is the fixture's only stage, the one both enemies were spawned on.
  enemies->stage = 0;
  enemies->OnKillEnemiesOnStage.Raise();
  TickSeconds(0.5f);
  for (EnemyRefs* e : {a, b}) {
    EXPECT_EQ(e->healthPoints, 0);
    EXPECT_FALSE(e->collisionCatcher->enabled());
    EXPECT_NEAR(e->transform().localScale().x, 0.0f, 1e-3f);
    EXPECT_FALSE(BodyDown(e));
  }
  // Health is 0, yet the death event never came, so a revive adds nothing to the count of kills.
  // The bodies also stay kinematic and shrink as a whole instead of falling.
  EXPECT_EQ(dead, 0);
}

}  // namespace enemydamage
