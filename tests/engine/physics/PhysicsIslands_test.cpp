// The world's island pass is its own; a field of jointed bodies, loose boxes and a kinematic
// paddle that wakes what has fallen asleep hands the solver, step by step, the same groups of
// bodies, contacts and joints in the same order as Bullet's own pass, and ends in the same bits.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include "engine/physics/PhysicsImpl.h"
#include "tests/engine/physics/BulletRig.h"

using namespace engine;

namespace {

// One solve call as the solver was handed it: bodies and joints by their ids, contacts by the
// ids of their two bodies and their number of points.
struct Group {
  std::vector<int> bodies, manifolds, joints;
  int passes = 0;
  bool operator==(const Group&) const = default;
};

struct RecordingSolver : btSequentialImpulseConstraintSolver {
  std::vector<Group>* groups = nullptr;
  btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                      btTypedConstraint** joints, int numJoints, const btContactSolverInfo& info, btIDebugDraw* draw,
                      btDispatcher* dispatcher) override {
    Group g;
    for (int i = 0; i < numBodies; ++i) g.bodies.push_back(bodies[i]->getUserIndex());
    for (int i = 0; i < numManifolds; ++i) {
      g.manifolds.push_back(manifolds[i]->getBody0()->getUserIndex());
      g.manifolds.push_back(manifolds[i]->getBody1()->getUserIndex());
      g.manifolds.push_back(manifolds[i]->getNumContacts());
    }
    for (int i = 0; i < numJoints; ++i) g.joints.push_back(joints[i]->getUserConstraintId());
    g.passes = numBodies ? info.m_numIterations : 0;  // an empty solve's passes do nothing
    groups->push_back(std::move(g));
    return btSequentialImpulseConstraintSolver::solveGroup(bodies, numBodies, manifolds, numManifolds, joints,
                                                           numJoints, info, draw, dispatcher);
  }
};

struct Setup {
  int batch = 128;  // the solver info's batch size (Bullet's default)
  bool deterministic = false;
  bool split = true;
};

struct Field : bullet_rig::Parts {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  RecordingSolver solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  btRigidBody* paddle = nullptr;
  std::vector<Group> groups;

  Field(bool ours, const Setup& setup) {
    solver.groups = &groups;
    if (ours)
      world = std::make_unique<StepWorld>(&dispatcher, &broadphase, &solver, &config);
    else
      world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
    world->setGravity(btVector3(0, -9.81f, 0));
    world->getSolverInfo().m_minimumSolverBatchSize = setup.batch;
    world->getDispatchInfo().m_deterministicOverlappingPairs = setup.deterministic;
    world->getSimulationIslandManager()->setSplitIslands(setup.split);
    Add(new btBoxShape(btVector3(30, 0.5f, 10)), 0, btVector3(0, -0.5f, 0));
    btRigidBody* anchor = Add(new btBoxShape(btVector3(0.1f, 0.1f, 0.1f)), 0, btVector3(-12, 2.0f, 0));
    // Twelve chains of five parts, a few metres apart (islands of their own), some dropped from
    // higher up than others; the first hangs from a fixed anchor.
    for (int chain = 0; chain < 12; ++chain) {
      btRigidBody* prev = chain == 0 ? anchor : nullptr;
      const float x = -12.0f + 2.2f * chain;
      for (int i = 0; i < 5; ++i) {
        const btVector3 at(x + 0.3f * i, 0.3f + 0.4f * (chain % 3) + 0.03f * i, 0.1f * i - 0.2f);
        btRigidBody* part = Add(new btCapsuleShape(0.08f, 0.2f), 1.0f + 0.25f * i, at);
        part->setAngularVelocity(btVector3(0.3f * i, -0.7f, 0.1f * chain));
        part->setSleepingThresholds(0.3f, 1.5f);
        if (prev) {
          const btVector3 mid = (at + prev->getCenterOfMassPosition()) * 0.5f;
          const btTransform inA(btQuaternion::getIdentity(), mid - prev->getCenterOfMassPosition());
          const btTransform inB(btQuaternion::getIdentity(), mid - at);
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
          j->setUserConstraintId(static_cast<int>(joints.size()));
          joints.emplace_back(j);
          world->addConstraint(j, true);
        }
        prev = part;
      }
      // A loose box beside every other chain.
      if (chain % 2) Add(new btBoxShape(btVector3(0.2f, 0.2f, 0.2f)), 2.0f, btVector3(x, 0.6f, 1.0f));
    }
    // A joint between two fixed bodies (no island) and one switched off.
    btRigidBody* post = Add(new btBoxShape(btVector3(0.1f, 0.1f, 0.1f)), 0, btVector3(14, 2.0f, 0));
    auto* fixed = new btPoint2PointConstraint(*anchor, *post, btVector3(0, 0, 0), btVector3(0, 0, 0));
    fixed->setUserConstraintId(static_cast<int>(joints.size()));
    joints.emplace_back(fixed);
    world->addConstraint(fixed, true);
    auto* off = new btPoint2PointConstraint(*bodies[3], *bodies[9], btVector3(0, 0.1f, 0), btVector3(0, 0.1f, 0));
    off->setUserConstraintId(static_cast<int>(joints.size()));
    off->setEnabled(false);
    joints.emplace_back(off);
    world->addConstraint(off, true);
    // The paddle waits at the far end until the field sleeps, then sweeps through it.
    paddle = Add(new btBoxShape(btVector3(0.3f, 0.4f, 2.0f)), 0, btVector3(-16, 0.4f, 0), true);
    paddle->setActivationState(DISABLE_DEACTIVATION);
  }
  ~Field() { RemoveFrom(*world); }
  btRigidBody* Add(btCollisionShape* shape, float mass, const btVector3& at, bool kinematic = false) {
    shapes.emplace_back(shape);
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform.setOrigin(at);
    info.m_friction = 0.8f;
    bodies.emplace_back(new btRigidBody(info));
    bodies.back()->setUserIndex(static_cast<int>(bodies.size()) - 1);
    if (kinematic)
      bodies.back()->setCollisionFlags((bodies.back()->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                       btCollisionObject::CF_KINEMATIC_OBJECT);
    world->addRigidBody(bodies.back().get());
    return bodies.back().get();
  }
  void Step(int step) {
    if (step >= 250 && step < 450) {
      btTransform t = paddle->getWorldTransform();
      t.setOrigin(t.getOrigin() + btVector3(0.16f, 0, 0));
      paddle->setWorldTransform(t);
      paddle->setUserIndex2(0);  // placed in this step (the world's rule for kinematic bodies)
    }
    world->stepSimulation(0.02f, 0);
  }
};

class PhysicsIslandsTest : public ::testing::TestWithParam<Setup> {};

TEST_P(PhysicsIslandsTest, TheSolverIsHandedWhatBulletsPassHandsItAndTheFieldEndsInTheSameBits) {
  Field ours(true, GetParam());
  Field bullets(false, GetParam());
  int asleepBeforePaddle = 0, sleepingWoken = 0, batchedGroups = 0;
  for (int step = 0; step < 600; ++step) {
    ours.groups.clear();
    bullets.groups.clear();
    std::vector<bool> slept;
    for (auto& b : ours.bodies) slept.push_back(b->getActivationState() == ISLAND_SLEEPING);
    ours.Step(step);
    bullets.Step(step);
    ASSERT_EQ(ours.groups, bullets.groups) << "step " << step;
    for (const Group& g : ours.groups)
      if (g.bodies.size() > 5) ++batchedGroups;
    for (size_t i = 0; i < ours.bodies.size(); ++i) {
      const btRigidBody& a = *ours.bodies[i];
      const btRigidBody& b = *bullets.bodies[i];
      ASSERT_EQ(a.getActivationState(), b.getActivationState()) << "body " << i << " at step " << step;
      ASSERT_TRUE(bullet_rig::SameBits(a, b)) << "body " << i << " at step " << step;
      if (slept[i] && a.getActivationState() != ISLAND_SLEEPING) ++sleepingWoken;
      if (step == 249 && a.getActivationState() == ISLAND_SLEEPING) ++asleepBeforePaddle;
    }
  }
  // The field came to sleep, the paddle woke bodies, and islands were solved together.
  EXPECT_GT(asleepBeforePaddle, 30);
  EXPECT_GT(sleepingWoken, 5);
  if (GetParam().batch > 1 && GetParam().split) {
    EXPECT_GT(batchedGroups, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Setups, PhysicsIslandsTest,
                         ::testing::Values(Setup{}, Setup{.batch = 1}, Setup{.deterministic = true},
                                           Setup{.split = false}));

// Bodies that ask for their own number of solver passes (Rigidbody::SetSolverPasses, kept in
// their records) have their islands solved with them: a field whose every body asks for 6 is
// handed to the solver in the same groups as by Bullet's pass and ends in the same bits as
// Bullet's world with 6 passes; where only some chains ask, an island is solved with 6 only when
// all its bodies ask for 6 (a chain that a loose box falls against gets the world's 10 with it).
TEST(PhysicsIslandsPassesTest, AnIslandIsSolvedWithThePassesAllItsBodiesAskFor) {
  for (const bool everyBody : {true, false}) {
    SCOPED_TRACE(everyBody ? "every body asks for 6" : "the even chains ask for 6");
    const ::Setup setup;
    Field ours(true, setup);
    Field bullets(false, setup);
    if (everyBody) bullets.world->getSolverInfo().m_numIterations = 6;
    std::vector<BodyRec> records(ours.bodies.size());
    std::vector<int> asks(ours.bodies.size(), 0);
    for (size_t i = 0; i < ours.bodies.size(); ++i) {
      btRigidBody* b = ours.bodies[i].get();
      if (b->isStaticOrKinematicObject()) continue;
      records[i].mode = BodyMode::Dynamic;
      if (everyBody) asks[i] = 6;
      records[i].solverPasses = asks[i];
      b->setUserPointer(&records[i]);
    }
    if (!everyBody) {
      // The chains' parts are the capsules, five a chain in the order they were made.
      int chain = 0, inChain = 0;
      for (size_t i = 2; i < ours.bodies.size(); ++i) {
        btRigidBody* b = ours.bodies[i].get();
        if (b->isStaticOrKinematicObject()) continue;
        if (b->getCollisionShape()->getShapeType() != CAPSULE_SHAPE_PROXYTYPE) continue;
        if (chain % 2 == 0) records[i].solverPasses = asks[i] = 6;
        if (++inChain == 5) inChain = 0, ++chain;
      }
    }
    int sixes = 0, tens = 0;
    for (int step = 0; step < 600; ++step) {
      ours.groups.clear();
      bullets.groups.clear();
      ours.Step(step);
      bullets.Step(step);
      for (const Group& g : ours.groups) {
        if (g.bodies.empty()) continue;
        bool allSix = true;
        for (int id : g.bodies) allSix = allSix && asks[static_cast<size_t>(id)] == 6;
        ASSERT_EQ(g.passes, allSix ? 6 : 10) << "step " << step;
        ++(allSix ? sixes : tens);
      }
      if (!everyBody) continue;
      ASSERT_EQ(ours.groups, bullets.groups) << "step " << step;
      for (size_t i = 0; i < ours.bodies.size(); ++i)
        ASSERT_TRUE(bullet_rig::SameBits(*ours.bodies[i], *bullets.bodies[i])) << "body " << i << " at step " << step;
    }
    EXPECT_GT(sixes, 0);
    if (!everyBody) {
      EXPECT_GT(tens, 0);
    }
  }
}

}  // namespace
