// The world's cone-twist joints work their angles out once a step and the solver sets their rows
// up in a form of its own; bodies hung from a fixed point and thrown about by their joints, past
// every kind of limit the game sets, end in the same bits as under Bullet's own joints and solver.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/physics/JointRows.h"
#include "engine/physics/PhysicsImpl.h"
#include "tests/engine/physics/BulletRig.h"

using namespace engine;

namespace {

struct Cone {
  float swing1, swing2, twist, softness;
};

// The game's joints (softness 0.9), a hard one, a narrow ellipse, no twist at all, and a swing
// held fixed (a set-up the world's joints leave to Bullet).
constexpr Cone kCones[] = {
    {0.785f, 0.785f, 0.35f, 0.9f}, {0.6f, 0.4f, 0.3f, 1.0f}, {0.3f, 0.9f, 0.0f, 0.9f}, {0.01f, 0.02f, 0.3f, 1.0f}};
constexpr int kConeKinds = sizeof(kCones) / sizeof(kCones[0]);

struct Rig : bullet_rig::Parts {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  std::unique_ptr<btConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  std::vector<btConeTwistConstraint*> cones;

  // ours: the world's solver and cone-twist joints; otherwise Bullet's.
  explicit Rig(bool ours) {
    if (ours)
      solver = std::make_unique<ReservedSolver>();
    else
      solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, solver.get(), &config);
    world->setGravity(btVector3(0, -9.81f, 0));
    Add(new btBoxShape(btVector3(10, 0.5f, 10)), 0, btVector3(0, -0.5f, 0));
    // Three chains of seven parts, each hung from a fixed post and swung down onto the ground
    // (and the first two across each other), a cone-twist then a hinge at every other joint.
    for (int chain = 0; chain < 3; ++chain) {
      btRigidBody* prev = Add(new btBoxShape(btVector3(0.1f, 0.1f, 0.1f)), 0, btVector3(0.6f * chain, 2.5f, 0));
      for (int i = 0; i < 7; ++i) {
        const btVector3 at(0.6f * chain + 0.3f * (i + 1), 2.5f - 0.05f * i, 0.12f * i * (chain - 1));
        btRigidBody* part = Add(new btCapsuleShape(0.08f, 0.2f), 1.0f + 0.25f * i, at);
        part->setAngularVelocity(btVector3(2.0f * (i % 3) - 1.5f, 3.0f - i, 1.5f * chain - 1.0f));
        part->setLinearVelocity(btVector3(0, 0, 1.5f * (chain - 1)));
        part->setSleepingThresholds(0.3f, 1.5f);
        const btVector3 mid = (at + prev->getCenterOfMassPosition()) * 0.5f;
        const btQuaternion turn(btVector3(0.2f, 1, 0.3f * chain).normalized(), 0.4f * i);
        const btTransform inA(turn, mid - prev->getCenterOfMassPosition());
        const btTransform inB(turn, mid - at);
        btTypedConstraint* j = nullptr;
        if (i % 2 == 0) {
          const Cone& c = kCones[(chain + i / 2) % kConeKinds];
          btConeTwistConstraint* cone =
              ours ? new StepConeTwist(*prev, *part, inA, inB) : new btConeTwistConstraint(*prev, *part, inA, inB);
          cone->setLimit(c.swing1, c.swing2, c.twist, c.softness, 0.3f, 1.0f);
          cones.push_back(cone);
          j = cone;
        } else {
          auto* h = new btHingeConstraint(*prev, *part, inA, inB, false);
          h->setLimit(-0.8f, 0.5f, 0.9f, 0.3f, 1.0f);
          j = h;
        }
        joints.emplace_back(j);
        world->addConstraint(j, true);
        prev = part;
      }
    }
  }
  ~Rig() { RemoveFrom(*world); }
  btRigidBody* Add(btCollisionShape* shape, float mass, const btVector3& at) {
    return Parts::Add(*world, shape, mass, at);
  }
};

TEST(JointRowsTest, SwungChainsEndInTheSameBitsAsUnderBulletsOwnJointsAndSolver) {
  Rig ours(true);
  Rig bullets(false);
  int swings = 0, twists = 0;
  for (int step = 0; step < 500; ++step) {
    ours.world->stepSimulation(0.02f, 0);
    bullets.world->stepSimulation(0.02f, 0);
    for (size_t i = 0; i < ours.bodies.size(); ++i) {
      const btRigidBody& a = *ours.bodies[i];
      const btRigidBody& b = *bullets.bodies[i];
      ASSERT_TRUE(bullet_rig::SameBits(a, b)) << "body " << i << " at step " << step;
    }
    for (btConeTwistConstraint* c : bullets.cones) {
      swings += c->getSolveSwingLimit();
      twists += c->getSolveTwistLimit();
    }
  }
  // The chains were pushed past their swing and twist limits for many steps (those rows ran).
  EXPECT_GT(swings, 100);
  EXPECT_GT(twists, 100);
}

}  // namespace
