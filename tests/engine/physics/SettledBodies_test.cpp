// Bodies that rest by themselves once settled (a dead body on the ground), and bodies tied so
// that waking one wakes them all (the parts of one body).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace {

class SettledBodiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Physics::ResetSettings();
    Box("Ground", nullptr, {0, -0.5f, 0}, {20, 1, 20}, 0);
    a = Box("A", nullptr, {0, 0.25f, 0}, {0.5f, 0.5f, 0.5f}, 2);
    b = Box("B", a, {1.0f, 0.0f, 0}, {0.5f, 0.5f, 0.5f}, 2);  // a part under another part
    for (SceneObject* o : {a, b}) o->GetComponent<Rigidbody>()->SetRestsWhenAsleep(true);
    B().TieRest(A());
  }
  void TearDown() override { Physics::ResetSettings(); }

  SceneObject* Box(const char* name, SceneObject* parent, glm::vec3 pos, glm::vec3 size, int body) {
    SceneObject* o = parent ? parent->AddChild(name) : scene.CreateObject(name);
    o->transform().SetPosition(pos);
    o->AddComponent<BoxCollider>()->size = size;
    if (body) o->AddComponent<Rigidbody>()->SetKinematic(body == 1);
    return o;
  }
  Rigidbody& A() { return *a->GetComponent<Rigidbody>(); }
  Rigidbody& B() { return *b->GetComponent<Rigidbody>(); }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) Physics::Simulate(0.02f);
  }
  bool FoundAt(SceneObject* o, glm::vec3 at) {
    const std::vector<Collider*> found = Physics::OverlapSphere(at, 0.1f);
    return std::find(found.begin(), found.end(), o->GetComponent<Collider>()) != found.end();
  }

  Scene scene;
  SceneObject* a = nullptr;
  SceneObject* b = nullptr;
};

// Settled, both rest (and are still found where they lie); any wake path on one wakes both,
// both move again, and once settled again they rest again.
TEST_F(SettledBodiesTest, SettledBodiesRestAndWakeTogetherAsOftenAsTheyAreTouched) {
  struct Wake {
    const char* name;
    void (*wake)(Rigidbody& a, Rigidbody& b);
  };
  const Wake wakes[] = {
      {"a push on the first",
       [](Rigidbody& a, Rigidbody&) {
         a.AddForce({0, 6, 0}, ForceMode::VelocityChange);
       }},
      {"a push on the second",
       [](Rigidbody&, Rigidbody& b) {
         b.AddForce({0, 6, 0}, ForceMode::VelocityChange);
       }},
      {"a velocity",
       [](Rigidbody& a, Rigidbody&) {
         a.SetVelocity({0, 5, 0});
       }},
  };
  for (const Wake& w : wakes) {
    SCOPED_TRACE(w.name);
    Step(150);
    ASSERT_TRUE(A().IsSleeping());
    EXPECT_TRUE(A().isResting());
    EXPECT_TRUE(B().isResting());
    EXPECT_TRUE(FoundAt(b, b->transform().position()));
    const float before = std::max(a->transform().position().y, b->transform().position().y);
    w.wake(A(), B());
    EXPECT_FALSE(A().isResting());
    EXPECT_FALSE(B().isResting());
    Step(10);
    EXPECT_GT(std::max(a->transform().position().y, b->transform().position().y), before + 0.2f);
  }
}

// The first part switched to kinematic and carried off: the part under it wakes with it, so its
// body goes along instead of staying on the ground where it rested.
TEST_F(SettledBodiesTest, APartUnderACarriedPartIsCarriedAlong) {
  Step(150);
  ASSERT_TRUE(B().isResting());
  const glm::vec3 lay = b->transform().position();
  A().SetKinematic(true);
  a->transform().SetPosition(a->transform().position() + glm::vec3(0, 5, 0));
  Step(1);
  EXPECT_FALSE(B().isResting());
  EXPECT_FALSE(FoundAt(b, lay));
  EXPECT_GT(b->transform().position().y, lay.y + 3.0f);
}

// A kinematic mover walking into a resting body wakes it (and the part tied to it) and pushes
// it along, as it would a body merely asleep: resting, the body keeps no mass of its own for
// Bullet's islands, and has it back once woken.
TEST_F(SettledBodiesTest, AKinematicMoverWalkingIntoARestingBodyWakesAndPushesIt) {
  Step(150);
  ASSERT_TRUE(A().isResting());
  ASSERT_TRUE(B().isResting());
  SceneObject* mover = Box("Mover", nullptr, {-1.5f, 0.25f, 0}, {0.5f, 0.5f, 0.5f}, 1);
  const glm::vec3 lay = a->transform().position();
  Step(2);
  EXPECT_TRUE(A().isResting()) << "not yet touched";
  for (int i = 0; i < 30; ++i) {
    mover->transform().SetPosition(mover->transform().position() + glm::vec3(0.05f, 0, 0));
    Step();
  }
  EXPECT_FALSE(A().isResting());
  EXPECT_FALSE(B().isResting());
  EXPECT_GT(a->transform().position().x, lay.x + 0.1f);
  // Left alone, the two settle and rest again.
  scene.DestroyImmediate(mover);
  Step(200);
  EXPECT_TRUE(A().isResting());
  EXPECT_TRUE(B().isResting());
}

// A body destroyed leaves its ring: the others still rest and wake together.
TEST_F(SettledBodiesTest, ABodyDestroyedLeavesItsTiesBehind) {
  SceneObject* c = Box("C", nullptr, {-2, 0.25f, 0}, {0.5f, 0.5f, 0.5f}, 2);
  c->GetComponent<Rigidbody>()->SetRestsWhenAsleep(true);
  c->GetComponent<Rigidbody>()->TieRest(A());
  scene.DestroyImmediate(b);
  Step(150);
  ASSERT_TRUE(A().isResting());
  EXPECT_TRUE(c->GetComponent<Rigidbody>()->isResting());
  A().AddForce({0, 6, 0}, ForceMode::VelocityChange);
  EXPECT_FALSE(c->GetComponent<Rigidbody>()->isResting());
}

}  // namespace

// A body with a sleep delay of its own shorter than the world's sleeps that much sooner once it
// has fallen and lies still; one that starts still (a body let go while standing, about to
// topple) keeps the world's delay; thrown up, it stays awake through its whole flight (in the air
// it is never slow for long), and it sleeps once it lies again.
TEST_F(SettledBodiesTest, AShorterSleepDelaySleepsSoonerOnceFallenButNeverInTheAirOrBeforeItFalls) {
  SceneObject* quick = Box("Quick", nullptr, {5, 1.25f, 0}, {0.5f, 0.5f, 0.5f}, 2);   // dropped 1 m
  SceneObject* usual = Box("Usual", nullptr, {-5, 1.25f, 0}, {0.5f, 0.5f, 0.5f}, 2);  // dropped 1 m
  SceneObject* still = Box("Still", nullptr, {0, 0.25f, 5}, {0.5f, 0.5f, 0.5f}, 2);   // on the ground
  Rigidbody& q = *quick->GetComponent<Rigidbody>();
  Rigidbody& u = *usual->GetComponent<Rigidbody>();
  Rigidbody& s = *still->GetComponent<Rigidbody>();
  q.SetSleepDelay(0.15f);
  s.SetSleepDelay(0.15f);
  int quickAt = -1, usualAt = -1, stillAt = -1;
  for (int i = 0; i < 150 && (usualAt < 0 || stillAt < 0); ++i) {
    Step();
    if (quickAt < 0 && q.IsSleeping()) quickAt = i;
    if (usualAt < 0 && u.IsSleeping()) usualAt = i;
    if (stillAt < 0 && s.IsSleeping()) stillAt = i;
  }
  ASSERT_GE(quickAt, 0);
  ASSERT_GE(usualAt, 0);
  ASSERT_GE(stillAt, 0);
  EXPECT_GE(usualAt - quickAt, 14);  // 0.35 s of 0.02 s steps
  EXPECT_GE(stillAt, 24);            // the world's half second

  q.SetVelocity({0, 4, 0});  // up for 0.4 s, down for as long
  bool left = false;
  for (int i = 0; i < 60; ++i) {
    Step();
    const float y = quick->transform().position().y;
    if (y > 0.3f) {
      left = true;
      ASSERT_FALSE(q.IsSleeping()) << "asleep in the air at step " << i << ", height " << y;
    }
  }
  EXPECT_TRUE(left);
  Step(20);
  EXPECT_TRUE(q.IsSleeping());
}
