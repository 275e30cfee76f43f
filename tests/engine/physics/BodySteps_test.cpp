// The step's per-body work done by the world itself (the prediction, the move after the solver,
// the gyroscopic impulse, the predictive contacts of fast bodies) gives Bullet's bits: body by
// body against Bullet's own functions, and over a whole scene stepped under the game's world and
// solver and under Bullet's.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/physics/PhysicsImpl.h"
#include "tests/engine/physics/BulletRig.h"

using namespace engine;

namespace {

// Compares the rows of the basis and the origin one by one, 12 bytes each: the x, y and z floats.
// The fourth float of a btVector3 is padding that may differ without meaning anything. Comparing
// bytes is stricter than ==, as it tells 0 from -0.
bool SameBits(const btTransform& a, const btTransform& b) {
  return std::memcmp(&a.getBasis()[0], &b.getBasis()[0], 12) == 0 &&
         std::memcmp(&a.getBasis()[1], &b.getBasis()[1], 12) == 0 &&
         std::memcmp(&a.getBasis()[2], &b.getBasis()[2], 12) == 0 &&
         std::memcmp(&a.getOrigin(), &b.getOrigin(), 12) == 0;
}
bool SameBits(const btVector3& a, const btVector3& b) {
  return std::memcmp(&a, &b, 12) == 0;
}

// Both sides compute from the same body in the same state, so any difference comes from the
// arithmetic. One body is in a world and one is not, to cover both conditions.
TEST(BodyStepsTest, PredictionAndGyroscopicImpulseGiveBulletsBitsBodyByBody) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  // Three different half extents give three different moments of inertia. With equal ones the
  // gyroscopic impulse would vanish and its comparison would show little.
  btBoxShape box(btVector3(0.1f, 0.3f, 0.05f));
  btVector3 inertia;
  box.calculateLocalInertia(2.0f, inertia);
  btRigidBody inWorld(btRigidBody::btRigidBodyConstructionInfo(2.0f, nullptr, &box, inertia));
  btRigidBody loose(btRigidBody::btRigidBodyConstructionInfo(2.0f, nullptr, &box, inertia));
  world.addRigidBody(&inWorld);
  BodySteps steps;
  // Spins from none through the small-angle series to above Bullet's limit on a step's turn.
  const float spins[] = {0.0f, 1e-5f, 0.0009f, 0.02f, 1.3f, 17.0f, 90.0f, 400.0f};
  uint32_t seed = 12345;
  // A small generator with a fixed seed, so each run draws the same numbers. The multiplication
  // wraps at 32 bits, and the upper 24 bits fit a float exactly: 0 gives -1, 2^23 gives 0, and the
  // result stays below 1.
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
  };
  for (int round = 0; round < 40; ++round) {
    for (float spin : spins) {
      btQuaternion q(next(), next(), next(), next());
      q.normalize();
      const btTransform pose(q, btVector3(next() * 5, next() * 5, next() * 5));
      // The small offset keeps the axis from having zero length if the three draws are all 0, as
      // normalizing it would then divide by zero.
      const btVector3 axis = btVector3(next(), next(), next() + 0.01f).normalized();
      for (btRigidBody* body : {&inWorld, &loose}) {
        body->setWorldTransform(pose);
        body->setLinearVelocity(btVector3(next(), next() * 9, next()));
        body->setAngularVelocity(axis * spin);
        // Two step lengths put the same spin on different sides of the limit on a step's turn, a
        // quarter of pi: 90 rad/s turns 1.8 rad in 0.02 s and is limited, but 0.45 rad in 0.005 s
        // and is not.
        for (float dt : {0.02f, 0.005f}) {
          btTransform ours, bullets;
          steps.Predict(*body, dt, ours);
          body->predictIntegratedTransform(dt, bullets);
          ASSERT_TRUE(SameBits(ours, bullets)) << "spin " << spin << " round " << round;
          ASSERT_TRUE(SameBits(steps.GyroscopicImpulse(*body, dt), body->computeGyroscopicImpulseImplicit_Body(dt)))
              << "spin " << spin << " round " << round;
        }
      }
    }
  }
  // The bodies are declared after the world and so are destroyed before it; the world must not
  // still hold a pointer to one by then.
  world.removeRigidBody(&inWorld);
}

// A heap of jointed bodies dropped on the ground, spinning boxes, and fast small balls Bullet
// sweeps (continuous, with predictive contacts) shot into it.
template <class World, class Solver>
struct Rig : bullet_rig::Parts {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  Solver solver;
  // Declared last because it takes pointers to the members above: they are built before it and
  // destroyed after it.
  World world{&dispatcher, &broadphase, &solver, &config};

  // Both rigs run this same code, so body i means the same body in each. The order of adding
  // matters too: it sets the order in which the solver works, and with it the last bits of the
  // result.
  Rig() {
    world.setGravity(btVector3(0, -9.81f, 0));
    // Mass 0 makes it static. Its half height of 0.5 around y = -0.5 puts the top of the ground at
    // y = 0.
    Add(new btBoxShape(btVector3(10, 0.5f, 10)), 0, btVector3(0, -0.5f, 0));
    btRigidBody* prev = nullptr;
    for (int i = 0; i < 6; ++i) {
      const btVector3 at(0.35f * i, 0.6f + 0.02f * i, 0.1f * i);
      btRigidBody* part = Add(new btCapsuleShape(0.08f, 0.2f), 1.0f + 0.25f * i, at);
      part->setAngularVelocity(btVector3(0.3f * i, -0.7f, 0.2f));
      part->setSleepingThresholds(0.3f, 1.5f);
      part->setDamping(0.05f, 0.1f);
      if (prev) {
        // Both frames name the midpoint between the two bodies, each seen from its own centre. For
        // the first pair, 0.35, 0.02 and 0.1 apart, that is (0.175, 0.01, 0.05) in one and its
        // negative in the other. This holds as long as neither body is turned.
        const btTransform inA(btQuaternion::getIdentity(), (at - prev->getCenterOfMassPosition()) * 0.5f);
        const btTransform inB(btQuaternion::getIdentity(), (prev->getCenterOfMassPosition() - at) * 0.5f);
        auto* c = new btConeTwistConstraint(*prev, *part, inA, inB);
        c->setLimit(0.6f, 0.4f, 0.3f);
        joints.emplace_back(c);
        // The flag turns off collisions between the two joined bodies.
        world.addConstraint(c, true);
      }
      prev = part;
    }
    for (int i = 0; i < 4; ++i) {
      btRigidBody* b = Add(new btBoxShape(btVector3(0.05f, 0.2f + 0.1f * i, 0.12f)), 0.7f + i,
                           btVector3(-1.5f + 0.2f * i, 1.0f + 0.6f * i, -0.8f));
      b->setAngularVelocity(btVector3(4.0f + i, 11.0f - 3 * i, 0.5f * i));  // tumbling: gyroscopic terms
    }
    for (int i = 0; i < 3; ++i) {
      btRigidBody* ball = Add(new btSphereShape(0.03f), 0.05f, btVector3(-4.0f, 0.5f + 0.3f * i, 0.2f * i));
      // At 60 to 80 m/s a ball moves 1.2 to 1.6 m in a step of 0.02 s, far above the motion
      // threshold of 0.05 set below, so its move is swept.
      ball->setLinearVelocity(btVector3(60.0f + 10 * i, -3.0f, 0.0f));
      ball->setCcdMotionThreshold(0.05f);
      ball->setCcdSweptSphereRadius(0.024f);
    }
  }
  // Members are destroyed before the base class, so the world would go while still holding the
  // bodies and joints unless they are taken out here.
  ~Rig() { RemoveFrom(world); }
  btRigidBody* Add(btCollisionShape* shape, float mass, const btVector3& at) {
    return Parts::Add(world, shape, mass, at);
  }
};

// The two scenes run side by side and are compared after each step, so a failure names the first
// step and body that differ, before the difference spreads through the contacts.
TEST(BodyStepsTest, ASceneSteppedUnderTheGamesWorldEndsInBulletsBits) {
  Rig<StepWorld, ReservedSolver> ours;
  // The solver gets a pointer to the world's own steps object, and it has to be set before the
  // first step.
  ours.solver.SetBodySteps(&ours.world.Steps());
  Rig<btDiscreteDynamicsWorld, btSequentialImpulseConstraintSolver> bullets;
  int predictive = 0;
  for (int step = 0; step < 300; ++step) {
    // With 0 substeps Bullet takes the given time as one single step, so both worlds advance by
    // exactly 0.02 s per call.
    ours.world.stepSimulation(0.02f, 0);
    bullets.world.stepSimulation(0.02f, 0);
    // Summed over the run, as the contacts of one step need not be there in the next.
    predictive += ours.world.PredictiveManifolds().size();
    for (size_t i = 0; i < ours.bodies.size(); ++i) {
      const btRigidBody& a = *ours.bodies[i];
      const btRigidBody& b = *bullets.bodies[i];
      ASSERT_TRUE(SameBits(a.getWorldTransform(), b.getWorldTransform())) << "body " << i << " at step " << step;
      ASSERT_TRUE(SameBits(a.getLinearVelocity(), b.getLinearVelocity())) << "body " << i << " at step " << step;
      ASSERT_TRUE(SameBits(a.getAngularVelocity(), b.getAngularVelocity())) << "body " << i << " at step " << step;
      ASSERT_EQ(a.getHitFraction(), b.getHitFraction()) << "body " << i << " at step " << step;
    }
  }
  // The fast balls were swept and met something (predictive contacts were made).
  EXPECT_GT(predictive, 0);
}

}  // namespace
