// Capsules against boxes (a fallen body's limbs on the ground): the closed-form contacts keep a
// capsule on a face, on an edge and on a thin plate it falls onto fast.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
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

}  // namespace
