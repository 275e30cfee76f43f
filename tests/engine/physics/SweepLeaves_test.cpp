// The sweep pass tests a mover's way against the broadphase leaves its own walk listed, instead of
// Bullet's convexSweepTest walking the tree again. Handed every leaf of the broadphase in the
// order of Bullet's walk, it must ask the result callback the very same questions as
// convexSweepTest does (the same objects, fractions, points and normals, in the same order), for
// shapes that move, turn, stand still or start inside what they sweep. And the world's
// broadphase walks a ray's way its own quicker way: it must hand the ray's callback the same
// leaves in the same order as Bullet's walk, for sweeps and for plain rays.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/physics/PhysicsImpl.h"
#include "tests/engine/physics/BulletRig.h"

using namespace engine;

namespace {

bool SameBits(const btVector3& a, const btVector3& b) {
  return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(btScalar)) == 0;
}

// Every answer the sweep gives, in order; it keeps the closest like the sweep pass's callback.
struct Recorder : btCollisionWorld::ConvexResultCallback {
  struct Answer {
    const btCollisionObject* object;
    btScalar fraction;
    btVector3 point, normal;
  };
  std::vector<Answer> answers;
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
    answers.push_back({r.m_hitCollisionObject, r.m_hitFraction, r.m_hitPointLocal, r.m_hitNormalLocal});
    if (r.m_hitFraction < m_closestHitFraction) m_closestHitFraction = r.m_hitFraction;
    return r.m_hitFraction;
  }
};

// Bullet's walk order: the moving tree, then the fixed one; in each, the second child first.
void Leaves(const btDbvtNode* node, std::vector<const btDbvtNode*>& out) {
  if (!node) return;
  std::vector<const btDbvtNode*> stack{node};
  while (!stack.empty()) {
    const btDbvtNode* n = stack.back();
    stack.pop_back();
    if (n->isleaf()) {
      out.push_back(n);
      continue;
    }
    stack.push_back(n->childs[0]);
    stack.push_back(n->childs[1]);
  }
}

btQuaternion RandomTurn(std::mt19937& rng, float most) {
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  btVector3 axis(unit(rng), unit(rng), unit(rng));
  if (axis.fuzzyZero()) axis = btVector3(0, 1, 0);
  return btQuaternion(axis.normalized(), unit(rng) * most);
}

}  // namespace

namespace {

// A crowded field: boxes, spheres and capsules, turned, some moved on (in the moving tree) and
// the rest left (the fixed tree after the broadphase's passes).
template <class Broadphase>
struct Field {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  Broadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &config};
  std::mt19937 rng{19};
  std::uniform_real_distribution<float> unit{-1.0f, 1.0f};
  std::uniform_real_distribution<float> chance{0.0f, 1.0f};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;

  Field() {
    for (int i = 0; i < 120; ++i) {
      const int kind = i % 3;
      if (kind == 0)
        shapes.push_back(std::make_unique<btBoxShape>(
            btVector3(0.1f + 0.6f * chance(rng), 0.1f + 0.6f * chance(rng), 0.1f + 0.6f * chance(rng))));
      else if (kind == 1)
        shapes.push_back(std::make_unique<btSphereShape>(0.1f + 0.5f * chance(rng)));
      else
        shapes.push_back(std::make_unique<btCapsuleShape>(0.1f + 0.3f * chance(rng), 0.2f + 1.2f * chance(rng)));
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(shapes.back().get());
      o->setWorldTransform(btTransform(RandomTurn(rng, 3.1f), btVector3(unit(rng) * 6, unit(rng) * 2, unit(rng) * 6)));
      world.addCollisionObject(o.get());
      if (i % 4 != 0) o->setActivationState(ISLAND_SLEEPING);  // its box left as it is: the fixed tree
      objects.push_back(std::move(o));
    }
    world.setForceUpdateAllAabbs(false);
    for (int pass = 0; pass < 4; ++pass) {
      for (size_t i = 0; i < objects.size(); i += 4) {
        btTransform t = objects[i]->getWorldTransform();
        t.setOrigin(t.getOrigin() + btVector3(unit(rng), 0, unit(rng)) * 0.2f);
        objects[i]->setWorldTransform(t);
      }
      world.performDiscreteCollisionDetection();
    }
  }
  ~Field() {
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }
  // A mover's way: walking steps, long moves, pure turns and standing still; some along an axis
  // (a ray direction with zero parts).
  void Way(int n, btTransform& from, btTransform& to) {
    from = btTransform(RandomTurn(rng, 3.1f), btVector3(unit(rng) * 6, unit(rng) * 2, unit(rng) * 6));
    const int way = n % 5;
    btVector3 move(unit(rng), unit(rng) * 0.5f, unit(rng));
    if (way == 1) move *= 8.0f;
    if (way == 2) move = btVector3(0, 0, 0);
    if (way == 3) move = btVector3(unit(rng), 0, 0);
    move *= 0.3f;
    const btQuaternion turn = way == 4 ? btQuaternion::getIdentity() : RandomTurn(rng, 0.3f);
    to = btTransform(turn * from.getRotation(), from.getOrigin() + move);
  }
};

}  // namespace

TEST(SweepLeavesTest, ListedLeavesAskTheCallbackWhatBulletsSweepAsks) {
  Field<btDbvtBroadphase> field;
  btDbvtBroadphase& broadphase = field.broadphase;
  btCollisionWorld& world = field.world;
  std::vector<const btDbvtNode*> leaves;
  Leaves(broadphase.m_sets[0].m_root, leaves);
  Leaves(broadphase.m_sets[1].m_root, leaves);

  btCapsuleShape limb(0.08f, 0.4f);
  btBoxShape block(btVector3(0.1f, 0.2f, 0.15f));
  btSphereShape ball(0.12f);
  int hits = 0, tested = 0;
  for (int sweep = 0; sweep < 600; ++sweep) {
    SCOPED_TRACE(sweep);
    const btConvexShape* shape = sweep % 3 == 0   ? static_cast<const btConvexShape*>(&limb)
                                 : sweep % 3 == 1 ? static_cast<const btConvexShape*>(&block)
                                                  : static_cast<const btConvexShape*>(&ball);
    btTransform from, to;
    field.Way(sweep, from, to);

    Recorder bullet, ours;
    world.convexSweepTest(shape, from, to, bullet, 0.0f);
    ASSERT_TRUE(PhysicsWorld::Impl::SweepLeaves(shape, from, to, ours, leaves));
    ASSERT_EQ(bullet.answers.size(), ours.answers.size());
    for (size_t i = 0; i < bullet.answers.size(); ++i) {
      EXPECT_EQ(bullet.answers[i].object, ours.answers[i].object) << i;
      EXPECT_EQ(bullet.answers[i].fraction, ours.answers[i].fraction) << i;
      EXPECT_TRUE(SameBits(bullet.answers[i].point, ours.answers[i].point)) << i;
      EXPECT_TRUE(SameBits(bullet.answers[i].normal, ours.answers[i].normal)) << i;
    }
    EXPECT_EQ(bullet.m_closestHitFraction, ours.m_closestHitFraction);
    tested += !bullet.answers.empty();
    hits += bullet.m_closestHitFraction < 1.0f;
  }
  // The field is crowded enough that many sweeps meet something, and a few start inside it.
  EXPECT_GT(tested, 60);
  EXPECT_GT(hits, 50);

  // A way Bullet's ray cannot be set up for within finite numbers is left to Bullet's sweep.
  Recorder none;
  const btTransform far(btQuaternion::getIdentity(), btVector3(INFINITY, 0, 0));
  EXPECT_FALSE(PhysicsWorld::Impl::SweepLeaves(&ball, btTransform::getIdentity(), far, none, leaves));
  EXPECT_TRUE(none.answers.empty());
}

TEST(SweepLeavesTest, TheBroadphasesRayWalkMeetsTheLeavesBulletsWalkMeets) {
  Field<StepBroadphase> field;
  StepBroadphase& broadphase = field.broadphase;
  ASSERT_GT(broadphase.m_sets[0].m_leaves, 0);
  ASSERT_GT(broadphase.m_sets[1].m_leaves, 0);
  btCapsuleShape limb(0.08f, 0.4f);
  size_t met = 0;
  for (int n = 0; n < 800; ++n) {
    SCOPED_TRACE(n);
    btTransform from, to;
    field.Way(n, from, to);
    // Sweeps grow the ray's volumes by the shape's bounds over its turn; rays do not grow them.
    btVector3 mn(0, 0, 0), mx(0, 0, 0);
    if (n % 2 == 0) {
      btVector3 linVel, angVel;
      btTransformUtil::calculateVelocity(from, to, 1.0f, linVel, angVel);
      btTransform turn = btTransform::getIdentity();
      turn.setRotation(from.getRotation());
      limb.calculateTemporalAabb(turn, btVector3(0, 0, 0), angVel, 1.0f, mn, mx);
    }
    if (n % 7 == 0) to.setOrigin(from.getOrigin() + (to.getOrigin() - from.getOrigin()) * 40.0f);  // across it all
    bullet_rig::RayLeaves bullet(to.getOrigin() - from.getOrigin()), ours(to.getOrigin() - from.getOrigin());
    broadphase.btDbvtBroadphase::rayTest(from.getOrigin(), to.getOrigin(), bullet, mn, mx);
    broadphase.rayTest(from.getOrigin(), to.getOrigin(), ours, mn, mx);
    ASSERT_EQ(bullet.ids, ours.ids);
    met += bullet.ids.size();
  }
  EXPECT_GT(met, 400u);
  // The world's rays go through it, and find what is there.
  const btVector3 below = field.objects[5]->getWorldTransform().getOrigin();
  btCollisionWorld::ClosestRayResultCallback ray(below + btVector3(0.01f, 10, 0), below - btVector3(0, 10, 0.01f));
  field.world.rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
  EXPECT_TRUE(ray.hasHit());
}
