// A kinematic body's velocities come from its last two poses. Far from everything the step
// leaves them to be worked out when something meets the body; what meets it must find them as
// if they had been worked out every step.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace {

constexpr float kStep = 0.02f;
constexpr float kSpeed = 5.0f;  // m/s along x

class KinematicVelocityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Physics::ResetSettings();
    paddle = Box("Paddle", {-20, 0, 0}, true);
  }
  void TearDown() override { Physics::ResetSettings(); }

  SceneObject* Box(const char* name, glm::vec3 pos, bool kinematic) {
    SceneObject* o = scene.CreateObject(name);
    o->transform().SetPosition(pos);
    o->AddComponent<BoxCollider>()->size = glm::vec3(0.5f);
    auto* rb = o->AddComponent<Rigidbody>();
    rb->SetKinematic(kinematic);
    rb->SetUseGravity(false);
    return o;
  }
  // Moves the paddle one step's way and steps.
  void Move(int steps, float speed = kSpeed) {
    for (int i = 0; i < steps; ++i) {
      paddle->transform().SetPosition(paddle->transform().position() + glm::vec3(speed * kStep, 0, 0));
      Physics::Simulate(kStep);
    }
  }

  Scene scene;
  SceneObject* paddle = nullptr;
};

TEST_F(KinematicVelocityTest, AMovingBodySwitchedToDynamicCarriesOnAtItsSpeed) {
  Move(20);  // nothing anywhere near it
  auto* rb = paddle->GetComponent<Rigidbody>();
  rb->SetKinematic(false);
  const float x = paddle->transform().position().x;
  Physics::Simulate(kStep);
  EXPECT_NEAR(rb->velocity().x, kSpeed, 0.05f);
  EXPECT_NEAR(paddle->transform().position().x - x, kSpeed * kStep, 0.01f);
}

TEST_F(KinematicVelocityTest, AMovingBodyPushesWhatItMeetsAtItsSpeed) {
  SceneObject* box = Box("Box", {-10, 0, 0}, false);
  Move(140);  // a long way alone, then into the box
  ASSERT_GT(paddle->transform().position().x, -9.0f);
  EXPECT_GT(box->GetComponent<Rigidbody>()->velocity().x, kSpeed * 0.8f);
}

// So fast that it first comes near the box in the step it reaches it.
TEST_F(KinematicVelocityTest, AFastBodyPushesWhatItMeetsInTheStepItGetsThere) {
  constexpr float kFast = 30.0f;
  Move(20, kFast);
  SceneObject* box = Box("Box", paddle->transform().position() + glm::vec3(1.0f, 0, 0), false);
  Move(1, kFast);
  EXPECT_GT(box->GetComponent<Rigidbody>()->velocity().x, kFast * 0.8f);
}

TEST_F(KinematicVelocityTest, ABodyThatStoppedPushesNothing) {
  Move(20);
  SceneObject* box = Box("Box", paddle->transform().position() + glm::vec3(0.49f, 0, 0), false);
  for (int i = 0; i < 5; ++i) Physics::Simulate(kStep);  // the paddle stands; the box is pushed out
  EXPECT_LT(box->GetComponent<Rigidbody>()->velocity().x, kSpeed * 0.5f);
}

}  // namespace
