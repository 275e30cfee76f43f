// The world's solver passes over its rows with an update of its own; a body chain of the game's
// kinds of joints, falling onto the ground and into a heap, ends in the same bits under it as
// under Bullet's own solver.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/physics/PhysicsImpl.h"
#include "tests/engine/physics/BulletRig.h"

using namespace engine;

namespace {

struct Rig : bullet_rig::Parts {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  std::unique_ptr<btConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;

  explicit Rig(std::unique_ptr<btConstraintSolver> s) : solver(std::move(s)) {
    world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, solver.get(), &config);
    world->setGravity(btVector3(0, -9.81f, 0));
    Add(new btBoxShape(btVector3(10, 0.5f, 10)), 0, btVector3(0, -0.5f, 0));
    // Two bodies of seven parts each, one dropped across the other, a limit on every joint.
    for (int body = 0; body < 2; ++body) {
      btRigidBody* prev = nullptr;
      for (int i = 0; i < 7; ++i) {
        const btVector3 at = body == 0 ? btVector3(0.35f * i, 0.4f + 0.02f * i, 0.1f * i)
                                       : btVector3(0.8f, 1.2f + 0.05f * i, -0.9f + 0.3f * i);
        btRigidBody* part = Add(new btCapsuleShape(0.08f, 0.2f), 1.0f + 0.25f * i, at);
        part->setAngularVelocity(btVector3(0.3f * i, -0.7f, 0.2f * body));
        part->setSleepingThresholds(0.3f, 1.5f);
        if (prev) {
          const btTransform inA(btQuaternion::getIdentity(), (at - prev->getCenterOfMassPosition()) * 0.5f);
          const btTransform inB(btQuaternion::getIdentity(), (prev->getCenterOfMassPosition() - at) * 0.5f);
          btTypedConstraint* j = nullptr;
          if (i % 2) {
            auto* c = new btConeTwistConstraint(*prev, *part, inA, inB);
            c->setLimit(0.6f, 0.4f, 0.3f);
            j = c;
          } else {
            auto* h = new btHingeConstraint(*prev, *part, inA, inB);
            h->setLimit(-0.8f, 0.5f);
            j = h;
          }
          joints.emplace_back(j);
          world->addConstraint(j, true);
        }
        prev = part;
      }
    }
  }
  ~Rig() { RemoveFrom(*world); }
  btRigidBody* Add(btCollisionShape* shape, float mass, const btVector3& at) {
    return Parts::Add(*world, shape, mass, at);
  }
};

TEST(SolverRowsTest, AFallingJointedHeapEndsInTheSameBitsAsUnderBulletsOwnSolver) {
  Rig ours(std::make_unique<ReservedSolver>());
  Rig bullets(std::make_unique<btSequentialImpulseConstraintSolver>());
  int asleep = 0;
  for (int step = 0; step < 400; ++step) {
    ours.world->stepSimulation(0.02f, 0);
    bullets.world->stepSimulation(0.02f, 0);
    for (size_t i = 0; i < ours.bodies.size(); ++i) {
      const btRigidBody& a = *ours.bodies[i];
      const btRigidBody& b = *bullets.bodies[i];
      ASSERT_TRUE(bullet_rig::SameBits(a, b)) << "body " << i << " at step " << step;
    }
  }
  for (auto& b : ours.bodies) asleep += b->getActivationState() == ISLAND_SLEEPING ? 1 : 0;
  // The heap moved and came to lie (rows with contacts, friction and joint limits all ran).
  EXPECT_GT(asleep, 0);
  EXPECT_GT(ours.bodies[1]->getWorldTransform().getOrigin().distance(btVector3(0, 0.4f, 0)), 0.01f);
}

// The iterations stop early once a pass's largest squared residual is at most the world's
// threshold; the pass leaves out residuals that cannot change that answer, and the heap still
// ends in Bullet's bits under every threshold, those that stop the solve early among them.
TEST(SolverRowsTest, TheHeapKeepsBulletsBitsUnderEveryResidualThreshold) {
  // A threshold below zero never stops a solve (and leaves out every residual but NaN ones).
  const struct {
    float threshold;
    bool stops;
  } cases[] = {{1e-6f, true}, {1e-3f, true}, {0.1f, true}, {-1.0f, false}};
  for (const auto& [threshold, stops] : cases) {
    Rig ours(std::make_unique<ReservedSolver>());
    Rig bullets(std::make_unique<btSequentialImpulseConstraintSolver>());
    ours.world->getSolverInfo().m_leastSquaresResidualThreshold = threshold;
    bullets.world->getSolverInfo().m_leastSquaresResidualThreshold = threshold;
    Rig untouched(std::make_unique<ReservedSolver>());
    bool stoppedEarly = false;
    for (int step = 0; step < 300; ++step) {
      ours.world->stepSimulation(0.02f, 0);
      bullets.world->stepSimulation(0.02f, 0);
      untouched.world->stepSimulation(0.02f, 0);
      for (size_t i = 0; i < ours.bodies.size(); ++i) {
        const btRigidBody& a = *ours.bodies[i];
        const btRigidBody& b = *bullets.bodies[i];
        ASSERT_EQ(std::memcmp(&a.getWorldTransform(), &b.getWorldTransform(), sizeof(btTransform)), 0)
            << "threshold " << threshold << " body " << i << " at step " << step;
        ASSERT_EQ(std::memcmp(&a.getLinearVelocity(), &b.getLinearVelocity(), sizeof(btVector3)), 0)
            << "threshold " << threshold << " body " << i << " at step " << step;
        ASSERT_EQ(std::memcmp(&a.getAngularVelocity(), &b.getAngularVelocity(), sizeof(btVector3)), 0)
            << "threshold " << threshold << " body " << i << " at step " << step;
        stoppedEarly = stoppedEarly || std::memcmp(&a.getLinearVelocity(), &untouched.bodies[i]->getLinearVelocity(),
                                                   sizeof(btVector3)) != 0;
      }
    }
    EXPECT_EQ(stoppedEarly, stops) << "threshold " << threshold;
  }
}

}  // namespace
