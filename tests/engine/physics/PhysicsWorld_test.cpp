#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsCallbacks.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

// Test components live outside the anonymous namespace (their type-name constant is odr-used there).
// Records every callback as "Kind:Other" on its object.
class PhysicsRecorder : public PhysicsCallbacks {
  ENGINE_COMPONENT(PhysicsRecorder)
 public:
  std::vector<std::string> events;
  void OnTriggerEnter(Collider* o) override { events.push_back("TE:" + o->gameObject()->name()); }
  void OnTriggerExit(Collider* o) override { events.push_back("TX:" + o->gameObject()->name()); }
  void OnCollisionEnter(const Collision& c) override { events.push_back("CE:" + c.collider->gameObject()->name()); }
  void OnCollisionExit(const Collision& c) override { events.push_back("CX:" + c.collider->gameObject()->name()); }
};

// An arrow that reacts to its first contact only: it disables its own collider.
class PhysicsOneShot : public PhysicsCallbacks {
  ENGINE_COMPONENT(PhysicsOneShot)
 public:
  int hits = 0;
  void OnTriggerEnter(Collider*) override {
    ++hits;
    gameObject()->GetComponent<Collider>()->SetEnabled(false);
  }
};

namespace {

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override { Physics::ResetSettings(); }
  void TearDown() override { Physics::ResetSettings(); }

  SceneObject* Box(const char* name, glm::vec3 pos, glm::vec3 size, bool trigger, int body /*0 none 1 kin 2 dyn*/,
                   int layer = 0) {
    SceneObject* o = scene.CreateObject(name);
    o->SetLayer(layer);
    o->transform().SetPosition(pos);
    auto* c = o->AddComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    if (body) {
      auto* rb = o->AddComponent<Rigidbody>();
      rb->SetKinematic(body == 1);
    }
    o->AddComponent<PhysicsRecorder>();
    return o;
  }
  static std::vector<std::string>& Ev(SceneObject* o) { return o->GetComponent<PhysicsRecorder>()->events; }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) Physics::Simulate(0.02f);
  }

  Scene scene;
};

TEST_F(PhysicsTest, TriggerEnterAndExitReachBothSidesOncePerOverlap) {
  struct Case {
    const char* name;
    int moverBody;
    int otherBody;
    bool moverTrigger;
    bool otherTrigger;
  };
  const Case cases[] = {
      {"kinematic trigger vs static solid", 1, 0, true, false},
      {"kinematic trigger vs kinematic solid", 1, 1, true, false},
      {"kinematic solid vs static trigger", 1, 0, false, true},
      {"kinematic trigger vs kinematic trigger", 1, 1, true, true},
      {"static-moved trigger vs kinematic", 0, 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    scene.~Scene();
    new (&scene) Scene();
    SceneObject* other = Box("Other", {0, 0, 0}, {1, 1, 1}, c.otherTrigger, c.otherBody);
    SceneObject* mover = Box("Mover", {-3, 0, 0}, {0.5f, 0.5f, 0.5f}, c.moverTrigger, c.moverBody);
    Step(2);
    EXPECT_TRUE(Ev(mover).empty());
    mover->transform().SetPosition({0, 0, 0});
    Step(3);
    EXPECT_EQ(Ev(mover), std::vector<std::string>{"TE:Other"});
    EXPECT_EQ(Ev(other), std::vector<std::string>{"TE:Mover"});
    mover->transform().SetPosition({3, 0, 0});
    Step(3);
    EXPECT_EQ(Ev(mover), (std::vector<std::string>{"TE:Other", "TX:Other"}));
    EXPECT_EQ(Ev(other), (std::vector<std::string>{"TE:Mover", "TX:Mover"}));
  }
}

TEST_F(PhysicsTest, DisabledOrDestroyedWhileOverlappingEndsSilentlyAndReenableEntersAgain) {
  SceneObject* zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, true, 0);
  SceneObject* a = Box("A", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, false, 1);
  SceneObject* b = Box("B", {0.2f, 0, 0}, {0.5f, 0.5f, 0.5f}, false, 1);
  Step();
  EXPECT_EQ(Ev(zone), (std::vector<std::string>{"TE:A", "TE:B"}));
  a->GetComponent<Collider>()->SetEnabled(false);
  scene.Destroy(b);
  Step(2);
  EXPECT_EQ(Ev(zone), (std::vector<std::string>{"TE:A", "TE:B"}));  // no exit for either
  EXPECT_EQ(Ev(a), std::vector<std::string>{"TE:Zone"});
  a->GetComponent<Collider>()->SetEnabled(true);
  Step();
  EXPECT_EQ(Ev(zone), (std::vector<std::string>{"TE:A", "TE:B", "TE:A"}));
}

TEST_F(PhysicsTest, CallbackDisablingItsColliderStopsFurtherEventsOfTheStep) {
  Box("W1", {0, 0, 0}, {1, 1, 1}, false, 0);
  Box("W2", {0.3f, 0, 0}, {1, 1, 1}, false, 0);
  SceneObject* arrow = Box("Arrow", {5, 0, 0}, {0.2f, 0.2f, 0.2f}, true, 1);
  SceneObject* second = Box("Second", {5, 1, 0}, {0.2f, 0.2f, 0.2f}, true, 1);
  auto* shot = arrow->AddComponent<PhysicsOneShot>();
  auto* shot2 = second->AddComponent<PhysicsOneShot>();
  Step();
  arrow->transform().SetPosition({0.1f, 0, 0});
  second->transform().SetPosition({0.2f, 0.1f, 0});
  Step();
  // Each arrow reacts to one contact; the wall it reached first still hears both.
  EXPECT_EQ(shot->hits, 1);
  EXPECT_EQ(shot2->hits, 1);
  EXPECT_EQ(Ev(second).size(), 1u);
}

TEST_F(PhysicsTest, AGrowingKinematicBoxMeetsWhatItsSizeOfEachStepReaches) {
  // An arrow grows as it leaves the bow: its shape follows its scale step by step, while moving
  // too, and its pairs carry on through the growth.
  SceneObject* wall = Box("Wall", {1.2f, 0, 0}, {1, 1, 1}, false, 0);  // near face at x 0.7
  SceneObject* arrow = Box("Arrow", {0, 0, 0}, {1, 1, 1}, true, 1);
  Step();
  std::vector<int> entered;
  for (int i = 1; i <= 4; ++i) {
    arrow->transform().SetLocalScale(arrow->transform().localScale() * 1.25f);  // half size 0.63, 0.78, ...
    Step();
    if (!Ev(arrow).empty() && entered.empty()) entered.push_back(i);
  }
  EXPECT_EQ(entered, std::vector<int>{2});
  EXPECT_EQ(Ev(arrow), std::vector<std::string>{"TE:Wall"});  // once, though it grew on inside
  EXPECT_EQ(Ev(wall), std::vector<std::string>{"TE:Arrow"});
  // Smaller again and moved away at once: it leaves.
  arrow->transform().SetLocalScale(glm::vec3(1.0f));
  arrow->transform().SetPosition({-0.5f, 0, 0});
  Step();
  EXPECT_EQ(Ev(arrow), (std::vector<std::string>{"TE:Wall", "TX:Wall"}));
  // A thin growing box (the arrow's own shape) still meets the wall where its length reaches.
  scene.Destroy(arrow);
  SceneObject* thin = Box("Thin", {-0.6f, 0, 0}, {1, 0.05f, 0.05f}, true, 1);
  Step();
  EXPECT_TRUE(Ev(thin).empty());
  thin->transform().SetLocalScale(glm::vec3(2.8f));  // reaches x 0.8
  Step();
  EXPECT_EQ(Ev(thin), std::vector<std::string>{"TE:Wall"});
}

TEST_F(PhysicsTest, ThinWallsStopFastArrowsAtThirtyFramesPerSecond) {
  // 60 units/s moved by the transform every frame of 1/30 s (kinematic) or by velocity (dynamic).
  for (int mode : {1, 2}) {
    for (float wallX : {3.0f, 3.37f, 5.91f}) {
      SCOPED_TRACE("mode " + std::to_string(mode) + " wall " + std::to_string(wallX));
      scene.~Scene();
      new (&scene) Scene();
      SceneObject* wall = Box("Wall", {wallX, 0, 0}, {0.2f, 4, 4}, false, 0);
      Box("Behind", {wallX + 1.5f, 0, 0}, {0.2f, 4, 4}, false, 0);
      SceneObject* arrow = Box("Arrow", {0, 0, 0}, {0.8f, 0.05f, 0.05f}, true, mode);
      if (mode == 2) {
        auto* rb = arrow->GetComponent<Rigidbody>();
        rb->SetUseGravity(false);
        rb->collisionDetectionMode = CollisionDetectionMode::Continuous;
        rb->SetVelocity({60, 0, 0});
      }
      for (int frame = 0; frame < 10; ++frame) {
        if (mode == 1) arrow->transform().Translate({2.0f, 0, 0});
        scene.Tick(1.0f / 30.0f);
      }
      ASSERT_FALSE(Ev(arrow).empty());
      EXPECT_EQ(Ev(arrow).front(), "TE:Wall");
      EXPECT_EQ(Ev(wall).front(), "TE:Arrow");
    }
  }
}

TEST_F(PhysicsTest, SlowContinuousMoverFindsAThinColliderItPassesBetweenSteps) {
  // A sliver moving 0.03 a step through a wall 0.004 thick: no step ends with them overlapping,
  // only the sweep between the poses sees the wall (a walking body's limb brushing a thin zone).
  struct Case {
    const char* name;
    bool moverTrigger;
    bool wallTrigger;
    int wallBody;  // 0 static, 1 kinematic
  };
  const Case cases[] = {
      {"kinematic solid through a static trigger", false, true, 0},
      {"kinematic trigger through a static solid", true, false, 0},
      {"kinematic solid through a kinematic trigger", false, true, 1},
      {"kinematic trigger through a kinematic trigger", true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene.~Scene();
    new (&scene) Scene();
    SceneObject* wall = Box("Wall", {0, 0, 0}, {0.004f, 2, 2}, c.wallTrigger, c.wallBody);
    SceneObject* mover = Box("Mover", {-0.5f, 0, 0}, {0.01f, 0.3f, 0.3f}, c.moverTrigger, 1);
    mover->GetComponent<Rigidbody>()->collisionDetectionMode = CollisionDetectionMode::Continuous;
    Step(3);
    for (int i = 0; i < 34; ++i) {
      mover->transform().Translate({0.03f, 0, 0});
      Step();
    }
    EXPECT_EQ(Ev(mover), (std::vector<std::string>{"TE:Wall", "TX:Wall"}));
    EXPECT_EQ(Ev(wall), (std::vector<std::string>{"TE:Mover", "TX:Mover"}));
  }
}

TEST_F(PhysicsTest, SolidContactsReportCollisionsWithADynamicBody) {
  SceneObject* ground = Box("Ground", {0, -0.5f, 0}, {10, 1, 10}, false, 0);
  SceneObject* crate = Box("Crate", {0, 1, 0}, {0.5f, 0.5f, 0.5f}, false, 2);
  Step(200);
  ASSERT_FALSE(Ev(crate).empty());
  EXPECT_EQ(Ev(crate).front(), "CE:Ground");
  EXPECT_EQ(Ev(ground).front(), "CE:Crate");
  EXPECT_NEAR(crate->transform().position().y, 0.25f, 0.03f);
  EXPECT_TRUE(crate->GetComponent<Rigidbody>()->IsSleeping());
  crate->GetComponent<Rigidbody>()->AddForce({0, 8, 0}, ForceMode::VelocityChange);
  Step(10);
  EXPECT_EQ(Ev(crate).back(), "CX:Ground");
}

TEST_F(PhysicsTest, LayerMatrixAndMasksFilterContactsAndQueries) {
  const int arrow = Layers::NameToLayer("Arrow"), sky = Layers::NameToLayer("Sky");
  ASSERT_EQ(arrow, Layers::Arrow);
  EXPECT_EQ(Layers::LayerToName(Layers::StopPosition), "StopPosition");
  EXPECT_EQ(LayerMask::GetMask("Ground"), 1u << Layers::Ground);
  EXPECT_TRUE(LayerMask::IsOnLayer(Layers::Ground, LayerMask::GetMask("Ground")));
  EXPECT_FALSE(LayerMask::IsOnLayer(Layers::Ground, LayerMask::GetMask("Ground") | LayerMask::GetMask("Sky")));

  Physics::IgnoreLayerCollision(arrow, sky);
  SceneObject* s = Box("Sky", {0, 0, 0}, {2, 2, 2}, true, 0, sky);
  SceneObject* g = Box("Ground", {0, -3, 0}, {4, 1, 4}, false, 0, Layers::Ground);
  SceneObject* a = Box("Arrow", {0, 0, 0}, {0.3f, 0.3f, 0.3f}, true, 1, arrow);
  Step(2);
  EXPECT_TRUE(Ev(s).empty());
  EXPECT_TRUE(Ev(a).empty());
  Physics::IgnoreLayerCollision(arrow, sky, false);
  Step(2);
  EXPECT_EQ(Ev(a), std::vector<std::string>{"TE:Sky"});

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 20, LayerMask::GetMask("Ground"), hit));
  EXPECT_EQ(hit.collider->gameObject(), g);
  EXPECT_NEAR(hit.point.y, -2.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 20, LayerMask::All, hit));
  EXPECT_EQ(hit.collider->gameObject(), s);  // triggers are hit by default
  EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 2, LayerMask::All, hit));
  auto all = Physics::RaycastAll({0, 5, 0}, {0, -1, 0}, 20);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_LE(all[0].distance, all[1].distance);
  EXPECT_EQ(all[2].collider->gameObject(), g);
}

TEST_F(PhysicsTest, OverlapSphereFindsSleepingAndStaticCollidersInAge) {
  SceneObject* far = Box("Far", {10, 0, 0}, {1, 1, 1}, false, 0);
  SceneObject* b1 = Box("B1", {1, 0, 0}, {1, 1, 1}, false, 1, Layers::Enemy);
  SceneObject* b2 = Box("B2", {-1, 0, 0}, {1, 1, 1}, true, 0, Layers::Enemy);
  SceneObject* b3 = Box("B3", {0, 2.8f, 0}, {1, 1, 1}, false, 2, Layers::Default);
  b3->GetComponent<Rigidbody>()->SetUseGravity(false);
  auto found = Physics::OverlapSphere({0, 0, 0}, 3.0f);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0]->gameObject(), b1);
  EXPECT_EQ(found[1]->gameObject(), b2);
  EXPECT_EQ(found[2]->gameObject(), b3);
  auto enemies = Physics::OverlapSphere({0, 0, 0}, 3.0f, LayerMask::GetMask("Enemy"));
  EXPECT_EQ(enemies.size(), 2u);
  EXPECT_TRUE(Physics::OverlapSphere({20, 0, 0}, 1.0f).empty());
  (void)far;
}

TEST_F(PhysicsTest, SwitchingKinematicAndDynamicAtRunTime) {
  Box("Ground", {0, -0.5f, 0}, {20, 1, 20}, false, 0);
  SceneObject* o = Box("Body", {0, 3, 0}, {0.5f, 0.5f, 0.5f}, false, 1);
  auto* rb = o->GetComponent<Rigidbody>();
  Step(20);
  EXPECT_FLOAT_EQ(o->transform().position().y, 3.0f);  // kinematic: stays where its transform is
  rb->SetKinematic(false);
  rb->AddForce({5, 0, 0}, ForceMode::VelocityChange);  // same frame as the switch
  Step(1);
  EXPECT_NEAR(rb->velocity().x, 5.0f, 0.2f);
  Step(60);
  EXPECT_NEAR(o->transform().position().y, 0.25f, 0.05f);
  rb->SetKinematic(true);
  o->transform().SetPosition({0, 2, 0});
  Step(10);
  EXPECT_FLOAT_EQ(o->transform().position().y, 2.0f);
  EXPECT_EQ(rb->velocity(), glm::vec3(0.0f));
  rb->SetKinematic(false);
  rb->SetUseGravity(false);
  Step(10);
  EXPECT_NEAR(o->transform().position().y, 2.0f, 1e-3f);
  rb->SetUseGravity(true);
  Step(30);
  EXPECT_LT(o->transform().position().y, 1.0f);
}

TEST_F(PhysicsTest, AFallingBodyWhoseScaleChangesEveryStepFallsOnAsBefore) {
  // A shape's edit rebuilds its Bullet body; the body keeps its velocities through it.
  SceneObject* still = Box("Still", {0, 50, 0}, {0.4f, 0.4f, 0.4f}, false, 2);
  SceneObject* shaken = Box("Shaken", {5, 50, 0}, {0.4f, 0.4f, 0.4f}, false, 2);
  for (SceneObject* o : {still, shaken}) {
    auto* rb = o->GetComponent<Rigidbody>();
    rb->drag = rb->angularDrag = 0;
    rb->AddForce({1, 0, 0}, ForceMode::VelocityChange);
    rb->AddTorque({0, 2, 0}, ForceMode::VelocityChange);
  }
  for (int i = 0; i < 25; ++i) {
    shaken->transform().SetLocalScale(glm::vec3(i % 2 ? 1.1f : 0.9f));
    Step();
  }
  const auto* a = still->GetComponent<Rigidbody>();
  const auto* b = shaken->GetComponent<Rigidbody>();
  EXPECT_NEAR(b->velocity().y, a->velocity().y, 1e-3f);  // about 4.9 m/s down after half a second
  EXPECT_LT(b->velocity().y, -4.5f);
  EXPECT_NEAR(b->velocity().x, 1.0f, 1e-3f);
  EXPECT_NEAR(b->angularVelocity().y, a->angularVelocity().y, 1e-3f);
  EXPECT_NEAR(shaken->transform().position().y, still->transform().position().y, 1e-3f);
}

TEST_F(PhysicsTest, ForceModesChangeVelocityAsDocumented) {
  struct Case {
    ForceMode mode;
    float expected;  // dv.x after one 0.02 s step for F = 10 on 2 kg
  };
  for (Case c : {Case{ForceMode::Force, 0.1f}, Case{ForceMode::Acceleration, 0.2f}, Case{ForceMode::Impulse, 5.0f},
                 Case{ForceMode::VelocityChange, 10.0f}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    SceneObject* o = Box("F", {0, 50, 0}, {1, 1, 1}, false, 2);
    auto* rb = o->GetComponent<Rigidbody>();
    rb->SetMass(2.0f);
    rb->SetUseGravity(false);
    rb->drag = 0;
    rb->AddForce({10, 0, 0}, c.mode);
    Step();
    EXPECT_NEAR(rb->velocity().x, c.expected, 1e-3f);
    scene.Destroy(o);
  }
}

TEST_F(PhysicsTest, AutoSimulationOffHoldsTheWorld) {
  SceneObject* o = Box("Falling", {0, 5, 0}, {1, 1, 1}, false, 2);
  Physics::autoSimulation = false;
  for (int i = 0; i < 10; ++i) scene.Tick(0.02f);
  EXPECT_FLOAT_EQ(o->transform().position().y, 5.0f);
  Physics::autoSimulation = true;
  for (int i = 0; i < 10; ++i) scene.Tick(0.02f);
  EXPECT_LT(o->transform().position().y, 5.0f);
}

TEST_F(PhysicsTest, KinematicBodiesFollowTheirTransformsThroughLongMovingChains) {
  // Bodies share ancestors (a skeleton) and hang under chains longer than the world expects;
  // every step each one is where its transform says, whatever moved above it.
  SceneObject* root = scene.CreateObject("Root");
  SceneObject* top = root;
  for (int i = 0; i < 120; ++i) {  // far more ancestors than bodies
    top = top->AddChild("Link" + std::to_string(i));
    top->transform().SetLocalPosition({0.0f, 0.01f, 0.0f});
  }
  std::vector<SceneObject*> limbs;
  for (int i = 0; i < 3; ++i) {
    SceneObject* limb = top->AddChild("Limb" + std::to_string(i));
    limb->transform().SetLocalPosition({1.5f * static_cast<float>(i), 0.0f, 0.0f});
    limb->AddComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
    limb->AddComponent<Rigidbody>()->SetKinematic(true);
    limbs.push_back(limb);
  }
  for (int step = 0; step < 8; ++step) {
    SCOPED_TRACE(step);
    root->transform().SetPosition({0.3f * static_cast<float>(step), 0.0f, 2.0f});
    root->transform().SetRotation(Transform::Euler({0.0f, 10.0f * static_cast<float>(step), 0.0f}));
    limbs[1]->transform().SetLocalPosition({1.5f, 0.1f * static_cast<float>(step), 0.0f});
    Step();
    for (SceneObject* limb : limbs) {
      const glm::vec3 at = limb->transform().position();
      RaycastHit hit;
      ASSERT_TRUE(Physics::Raycast(at + glm::vec3(0, 5, 0), {0, -1, 0}, 10, LayerMask::All, hit)) << limb->name();
      EXPECT_EQ(hit.collider->gameObject(), limb);
      EXPECT_NEAR(hit.point.y, at.y + 0.1f, 0.01f);  // a ray meets a small box within its margin
    }
  }
}

TEST_F(PhysicsTest, KinematicBodiesFollowWhicheverPartOfTheirChainMovesAfterItStoodStill) {
  // The pose pass keeps the world pose of a chain that did not change since the last step; a
  // move anywhere above a body (its own object, a shared ancestor with no body, the root) after
  // steps of standing still must reach it, and only what moved.
  SceneObject* root = scene.CreateObject("Root");
  root->transform().SetPosition({0, 0, 2});
  SceneObject* hips = root->AddChild("Hips");
  hips->transform().SetLocalPosition({0, 1, 0});
  std::vector<SceneObject*> limbs;
  for (int i = 0; i < 2; ++i) {
    SceneObject* limb = hips->AddChild("Limb" + std::to_string(i));
    limb->transform().SetLocalPosition({1.5f * static_cast<float>(i), 0.0f, 0.0f});
    limb->AddComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
    limb->AddComponent<Rigidbody>()->SetKinematic(true);
    limbs.push_back(limb);
  }
  struct Move {
    const char* what;
    SceneObject* object;  // nullptr: nothing moves in this step
    glm::vec3 local;
  };
  const Move moves[] = {
      {"nothing", nullptr, {}},
      {"one limb", limbs[1], {1.5f, 0.3f, 0.0f}},
      {"nothing again", nullptr, {}},
      {"the shared hips", hips, {0.0f, 1.4f, 0.5f}},
      {"the root", root, {2.0f, 0.0f, 2.0f}},
      {"nothing after the root", nullptr, {}},
      {"the other limb", limbs[0], {0.0f, -0.2f, 0.0f}},
      {"the root back", root, {0.0f, 0.0f, 2.0f}},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(move.what);
    if (move.object) move.object->transform().SetLocalPosition(move.local);
    Step(2);
    for (SceneObject* limb : limbs) {
      const glm::vec3 at = limb->transform().position();
      RaycastHit hit;
      ASSERT_TRUE(Physics::Raycast(at + glm::vec3(0, 5, 0), {0, -1, 0}, 10, LayerMask::All, hit)) << limb->name();
      EXPECT_EQ(hit.collider->gameObject(), limb);
      EXPECT_NEAR(hit.point.y, at.y + 0.1f, 0.01f);  // a ray meets a small box within its margin
    }
  }
}

TEST_F(PhysicsTest, AKinematicPlatformCarriesWhatLiesOnItAfterStandingStill) {
  // The platform stands still long enough for its velocities to be kept from step to step, then
  // moves: a crate on it must be carried by friction at the platform's new speed, then stop with it.
  Box("Ground", {0, -5, 0}, {40, 1, 40}, false, 0);
  SceneObject* platform = Box("Platform", {0, 0, 0}, {6, 0.5f, 6}, false, 1);
  SceneObject* crate = Box("Crate", {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, false, 2);
  Step(60);  // the crate settles; the platform has not moved for many steps
  const float crateStart = crate->transform().position().x;
  for (int i = 0; i < 25; ++i) {
    platform->transform().Translate({0.02f, 0, 0});  // 1 m/s
    Step();
  }
  const float carried = crate->transform().position().x - crateStart;
  // The platform went 0.5 m; friction (0.6 x 0.6) takes the crate to its speed in 0.3 s, about
  // 0.36 m. A platform taken for still would leave the crate nearly where it was.
  EXPECT_GT(carried, 0.3f);
  EXPECT_LT(carried, 0.5f);
  Step(60);  // standing still again: so does the crate
  const float rest = crate->transform().position().x;
  Step(30);
  EXPECT_NEAR(crate->transform().position().x, rest, 1e-3f);
  EXPECT_NEAR(crate->GetComponent<Rigidbody>()->velocity().x, 0.0f, 1e-3f);
}

// A wall placed 0.66 m over in one step, up against a crate: moved, it goes at 33 m/s for that
// step and bats the crate away; teleported, it jumps and arrives standing, and the crate is only
// eased out of it.
TEST_F(PhysicsTest, ATeleportedKinematicBodyArrivesStanding) {
  Box("Ground", {0, -0.5f, 0}, {40, 1, 40}, false, 0);
  for (bool teleport : {false, true}) {
    SCOPED_TRACE(teleport ? "teleported" : "moved");
    SceneObject* wall = Box("Wall", {-1, 1, 0}, {0.2f, 2, 2}, false, 1);
    SceneObject* crate = Box("Crate", {0, 0.25f, 0}, {0.5f, 0.5f, 0.5f}, false, 2);
    Step(30);  // the crate settles on the ground
    wall->transform().Translate({0.66f, 0, 0});
    if (teleport) wall->GetComponent<Rigidbody>()->Teleport();
    Step();
    const float pushed = crate->GetComponent<Rigidbody>()->velocity().x;
    if (teleport)
      EXPECT_LT(pushed, 1.0f);
    else
      EXPECT_GT(pushed, 5.0f);
    scene.Destroy(crate);
    scene.Destroy(wall);
    Step();
  }
}

// A resting body is out of the per-step work: its transform is not read until it wakes, but
// queries and moving colliders still find it where it rests.
TEST_F(PhysicsTest, ARestingKinematicBodyIsFoundWhereItRestsAndFollowsItsTransformOnceWoken) {
  struct Case {
    const char* name;
    void (*wake)(Rigidbody&);
  };
  const Case cases[] = {
      {"SetResting(false)", [](Rigidbody& rb) { rb.SetResting(false); }},
      {"WakeUp", [](Rigidbody& rb) { rb.WakeUp(); }},
      {"SetKinematic to its own mode", [](Rigidbody& rb) { rb.SetKinematic(true); }},
      {"AddForce",
       [](Rigidbody& rb) {
         rb.AddForce({0, 1, 0}, ForceMode::VelocityChange);
       }},
      {"Teleport", [](Rigidbody& rb) { rb.Teleport(); }},
  };
  float x = 0.0f;  // each case in a place of its own
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    x += 20.0f;
    SceneObject* body = Box("Body", {x, 0, 0}, {1, 1, 1}, false, 1);
    auto* rb = body->GetComponent<Rigidbody>();
    rb->SetResting(true);
    Step(4);  // still for two steps: it rests
    body->transform().SetPosition({x + 5, 0, 0});
    Step(2);
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast({x, 5, 0}, {0, -1, 0}, hit, 10.0f)) << "found where it rests";
    EXPECT_FALSE(Physics::Raycast({x + 5, 5, 0}, {0, -1, 0}, hit, 10.0f)) << "its moved transform is not read";
    // A thin trigger flying through the resting body reports the meeting on both sides.
    SceneObject* arrow = Box("Arrow", {x, 0, -4}, {0.05f, 0.05f, 0.5f}, true, 1);
    Step();
    arrow->transform().SetPosition({x, 0, 4});
    Step();
    EXPECT_EQ(Ev(body), std::vector<std::string>{"TE:Arrow"});
    EXPECT_EQ(Ev(arrow), std::vector<std::string>{"TE:Body"});
    c.wake(*rb);
    EXPECT_FALSE(rb->isResting());
    Step();
    EXPECT_TRUE(Physics::Raycast({x + 5, 5, 0}, {0, -1, 0}, hit, 10.0f)) << "woken, it stands at its transform";
    EXPECT_EQ(hit.collider->gameObject(), body);
    EXPECT_FALSE(Physics::Raycast({x, 5, 0}, {0, -1, 0}, hit, 10.0f));
  }
}

TEST_F(PhysicsTest, ARestingDynamicBodyWakesWhenSomethingFallsOnIt) {
  Box("Ground", {0, -0.5f, 0}, {20, 1, 20}, false, 0);
  SceneObject* low = Box("Low", {0, 0.25f, 0}, {0.5f, 0.5f, 0.5f}, false, 2);
  auto* rb = low->GetComponent<Rigidbody>();
  rb->SetResting(true);
  Step(150);  // settles, falls asleep, rests
  ASSERT_TRUE(rb->IsSleeping());
  EXPECT_TRUE(rb->isResting());
  // A box dropped off-centre onto it: Bullet wakes the resting one, which is pushed and moves.
  SceneObject* high = Box("High", {0.3f, 1.5f, 0}, {0.5f, 0.5f, 0.5f}, false, 2);
  high->transform().SetRotation(Transform::Euler({0, 0, 30}));
  const glm::vec3 before = low->transform().position();
  Step(60);
  EXPECT_FALSE(rb->isResting());
  EXPECT_GT(glm::length(low->transform().position() - before), 1e-3f);
  EXPECT_GE(std::count(Ev(low).begin(), Ev(low).end(), "CE:High"), 1);
}

uint64_t RunPile() {
  Scene s;
  SceneObject* g = s.CreateObject("Ground");
  g->AddComponent<BoxCollider>()->size = {30, 1, 30};
  g->transform().SetPosition({0, -0.5f, 0});
  std::vector<SceneObject*> boxes;
  for (int i = 0; i < 30; ++i) {
    SceneObject* o = s.CreateObject("B" + std::to_string(i));
    o->transform().SetPosition({0.1f * (i % 5), 0.6f * i + 0.5f, 0.07f * (i % 3)});
    o->transform().SetRotation(Transform::Euler({i * 7.0f, i * 13.0f, 0}));
    if (i % 2)
      o->AddComponent<SphereCollider>()->radius = 0.3f;
    else
      o->AddComponent<BoxCollider>()->size = {0.5f, 0.4f, 0.6f};
    o->AddComponent<Rigidbody>();
    boxes.push_back(o);
  }
  for (int i = 0; i < 200; ++i) s.Tick(0.02f);
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    h = (h ^ u) * 1099511628211ull;
  };
  for (SceneObject* o : boxes) {
    const glm::vec3 p = o->transform().position();
    const glm::quat q = o->transform().rotation();
    mix(p.x), mix(p.y), mix(p.z), mix(q.x), mix(q.y), mix(q.z), mix(q.w);
  }
  return h;
}

TEST_F(PhysicsTest, SameInputsGiveTheSameFinalState) {
  EXPECT_EQ(RunPile(), RunPile());
}

}  // namespace

namespace {

TEST_F(PhysicsTest, APairThatStandsStillKeepsTouchingAndEndsOnTheFirstStepThatMovesIt) {
  // The collision pass passes over pairs whose bodies stood still since the pass before; a move
  // must end that at once, also one made in a step of no time (no pass) before the next.
  struct Case {
    const char* name;
    float moveStep;  // the length of the step right after the move
  };
  const Case cases[] = {{"a move before a full step", 0.02f}, {"a move before a step of no time", 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene.~Scene();
    new (&scene) Scene();
    SceneObject* ground = Box("Ground", {0, 0, 0}, {10, 1, 10}, false, 0);
    SceneObject* feet = Box("Feet", {0, 0.6f, 0}, {0.5f, 0.5f, 0.5f}, true, 1);
    Step(20);  // long enough standing still
    EXPECT_EQ(Ev(feet), std::vector<std::string>{"TE:Ground"});
    feet->transform().SetPosition({0, 3, 0});
    Physics::Simulate(c.moveStep);
    Step();
    EXPECT_EQ(Ev(feet), (std::vector<std::string>{"TE:Ground", "TX:Ground"}));
    Step(20);
    feet->transform().SetPosition({0, 0.6f, 0});  // back where it stood, its box as before
    Step();
    EXPECT_EQ(Ev(feet), (std::vector<std::string>{"TE:Ground", "TX:Ground", "TE:Ground"}));
    EXPECT_EQ(Ev(ground), (std::vector<std::string>{"TE:Feet", "TX:Feet", "TE:Feet"}));
    // Standing still again: found where it stands by queries, still touching.
    Step(10);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10, LayerMask::All, hit));
    EXPECT_EQ(hit.collider->gameObject(), feet);
    EXPECT_EQ(Ev(feet).size(), 3u);
  }
}

TEST_F(PhysicsTest, KinematicBodiesFollowWhenTheirChainIsMovedUnderAnotherParent) {
  // The pose pass keeps each body's chain of ancestors between steps; a chain moved under another
  // parent, or a body that goes with a part of its chain, must not leave it reading the old one.
  SceneObject* left = scene.CreateObject("Left");
  SceneObject* right = scene.CreateObject("Right");
  left->transform().SetPosition({-5, 0, 0});
  right->transform().SetPosition({5, 0, 0});
  SceneObject* arm = left->AddChild("Arm");
  SceneObject* hand = arm->AddChild("Hand");
  hand->transform().SetLocalPosition({0, 1, 0});
  hand->AddComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
  hand->AddComponent<Rigidbody>()->SetKinematic(true);
  SceneObject* spare = left->AddChild("Spare");
  spare->AddComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
  spare->AddComponent<Rigidbody>()->SetKinematic(true);
  auto handIsWhereItsTransformIs = [&](const char* when) {
    SCOPED_TRACE(when);
    const glm::vec3 at = hand->transform().position();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(at + glm::vec3(0, 5, 0), {0, -1, 0}, 10, LayerMask::All, hit));
    EXPECT_EQ(hit.collider->gameObject(), hand);
  };
  Step(3);
  handIsWhereItsTransformIs("built");
  arm->SetParent(right, false);
  Step();
  handIsWhereItsTransformIs("moved under another parent");
  right->transform().SetPosition({5, 0, 3});  // the new parent moves: the hand goes along
  Step();
  handIsWhereItsTransformIs("its new parent moved");
  scene.DestroyImmediate(spare);  // a body goes: the others keep their chains
  left->transform().SetPosition({-5, 0, 3});
  Step();
  handIsWhereItsTransformIs("a body gone");
  arm->SetParent(left, true);
  right->transform().SetPosition({0, 0, 0});
  Step();
  handIsWhereItsTransformIs("moved back");
}

}  // namespace
