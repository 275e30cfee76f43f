// Capsules against boxes (a fallen body's limbs on the ground): the closed-form contacts keep a
// capsule on a face, on an edge and on a thin plate it falls onto fast.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/CapsuleBoxAlgorithm.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace {

class CapsuleOnBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { Physics::ResetSettings(); }
  void TearDown() override { Physics::ResetSettings(); }
  SceneObject* Box(glm::vec3 pos, glm::vec3 size) {
    SceneObject* o = scene.CreateObject("Box");
    o->transform().SetPosition(pos);
    o->AddComponent<BoxCollider>()->size = size;
    return o;
  }
  // A limb: a capsule 0.8 long, 0.08 round, lying along X (turned as given), dropped from `pos`.
  SceneObject* Limb(glm::vec3 pos, glm::quat turn, glm::vec3 velocity = glm::vec3(0.0f)) {
    SceneObject* o = scene.CreateObject("Limb");
    o->transform().SetPositionAndRotation(pos, turn);
    auto* c = o->AddComponent<CapsuleCollider>();
    c->radius = 0.08f;
    c->height = 0.8f;
    c->direction = 0;
    auto* rb = o->AddComponent<Rigidbody>();
    rb->collisionDetectionMode = CollisionDetectionMode::Continuous;
    rb->SetVelocity(velocity);
    return o;
  }
  void Step(int n) {
    for (int i = 0; i < n; ++i) Physics::Simulate(1.0f / 60.0f);
  }
  Scene scene;
};

// Dropped flat, tilted, across an edge or fast onto a thin plate, a limb comes to lie on the
// box's top (its axis at its radius above it, within the solver's slop) and never sinks in.
TEST_F(CapsuleOnBoxTest, ALimbLandsAndLiesOnTheBox) {
  struct Case {
    const char* name;
    glm::vec3 boxAt, boxSize;
    glm::vec3 from;
    glm::quat turn;
    glm::vec3 velocity;
  };
  const glm::quat flat(1, 0, 0, 0);
  const glm::quat tilted = glm::angleAxis(0.6f, glm::normalize(glm::vec3(0.3f, 0.2f, 1.0f)));
  const Case cases[] = {
      {"flat on the ground", {0, -0.5f, 0}, {20, 1, 20}, {0, 0.5f, 0}, flat, {0, 0, 0}},
      {"tilted on the ground", {0, -0.5f, 0}, {20, 1, 20}, {0, 0.8f, 0}, tilted, {0, 0, 0}},
      {"across the edge of a step", {-0.9f, -0.5f, 0}, {2, 1, 2}, {0, 0.4f, 0}, flat, {0, 0, 0}},
      {"fast onto a plate 0.2 thick", {0, -0.1f, 0}, {20, 0.2f, 20}, {0, 1.5f, 0}, flat, {0, -12, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* box = Box(c.boxAt, c.boxSize);
    SceneObject* limb = Limb(c.from, c.turn, c.velocity);
    const float top = c.boxAt.y + c.boxSize.y * 0.5f;
    float lowest = 1e9f;
    for (int i = 0; i < 180; ++i) {
      Step(1);
      lowest = std::min(lowest, limb->transform().position().y);
    }
    EXPECT_GT(lowest, top + 0.08f - 0.05f) << "sank into the box";
    EXPECT_NEAR(limb->transform().position().y, top + 0.08f, 0.02f) << "not lying on the box";
    EXPECT_LT(std::fabs(limb->transform().position().x - c.from.x), 0.5f) << "slid or rolled off";
    scene.Destroy(limb);
    scene.Destroy(box);
    Step(1);
  }
}

// The search for the closest point between a limb's ends is left out when no point between them
// can come nearer the box: that must hold for every segment it says so of (sampled densely
// along it), and it must say so for a limb lying along a face, near or far from the middle of
// a large ground.
TEST(CapsuleBoxBoundTest, NoPointBetweenTheEndsComesNearerThanTheBoundSays) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  const btVector3 halves[] = {{0.17f, 0.1f, 0.11f}, {60.7781f, 0.1f, 120.7f}, {2, 0.5f, 2}, {0.5f, 3, 0.05f}};
  int skipped = 0;
  for (const btVector3& half : halves) {
    for (int i = 0; i < 1500; ++i) {
      const btScalar reach = i % 3 == 0 ? 0.5f : i % 3 == 1 ? half.length() * 1.5f : 4.0f;
      const btVector3 a = btVector3(unit(rng), unit(rng), unit(rng)) * reach;
      const btVector3 b = a + btVector3(unit(rng), unit(rng), unit(rng)) * 0.8f;
      btScalar least = BT_LARGE_FLOAT;
      btVector3 onBox, normal;
      for (int s = 0; s <= 400; ++s)
        least = std::min(least, BoxSignedDistance(half, a.lerp(b, btScalar(s) / 400), onBox, normal));
      if (NoneNearer(half, a, b, least + btScalar(1e-4))) {
        ADD_FAILURE() << "a point " << least << " from the box, the bound says none below " << least + 1e-4f;
        return;
      }
      if (NoneNearer(half, a, b, least - btScalar(1e-3))) ++skipped;
    }
  }
  EXPECT_GT(skipped, 100) << "the bound never helps";
  // Lying along the top face (at its radius above it), slightly tilted, anywhere on the ground.
  const btVector3 ground(60.7781f, 0.1f, 120.7f);
  for (const btVector3 at : {btVector3(0.3f, 0, -0.2f), btVector3(15.7f, 0, -90.7f), btVector3(-55, 0, 118)}) {
    const btVector3 a = at + btVector3(0, 0.1f + 0.08f, 0), b = at + btVector3(0.4f, 0.1f + 0.09f, 0.3f);
    btVector3 onBox, normal;
    const btScalar da = BoxSignedDistance(ground, a, onBox, normal), db = BoxSignedDistance(ground, b, onBox, normal);
    EXPECT_TRUE(NoneNearer(ground, a, b, std::min(da, db) - btScalar(1e-3))) << "at x " << at.x();
  }
}

}  // namespace
