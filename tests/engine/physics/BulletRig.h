#pragma once
// Pieces shared by the tests that step one scene under our physics code and under Bullet's own
// and compare the bodies bit for bit: the scene's shapes, bodies and joints, with bodies built
// the same way in both worlds, the comparison of two bodies, and the leaves a ray walk meets.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace bullet_rig {

struct Parts {
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btTypedConstraint>> joints;

  // A body of `shape` (kept here) and `mass` (0: static) at `at`, with the scenes' friction,
  // added to `world`.
  btRigidBody* Add(btDiscreteDynamicsWorld& world, btCollisionShape* shape, float mass, const btVector3& at) {
    shapes.emplace_back(shape);
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform.setOrigin(at);
    info.m_friction = 0.8f;
    bodies.emplace_back(new btRigidBody(info));
    world.addRigidBody(bodies.back().get());
    return bodies.back().get();
  }
  // Takes the joints and bodies out of `world` before they go.
  void RemoveFrom(btDiscreteDynamicsWorld& world) {
    for (auto& j : joints) world.removeConstraint(j.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
  }
};

// The two bodies' world transforms and velocities, byte for byte.
inline ::testing::AssertionResult SameBits(const btRigidBody& a, const btRigidBody& b) {
  if (std::memcmp(&a.getWorldTransform(), &b.getWorldTransform(), sizeof(btTransform)) != 0)
    return ::testing::AssertionFailure() << "world transforms differ";
  if (std::memcmp(&a.getLinearVelocity(), &b.getLinearVelocity(), sizeof(btVector3)) != 0)
    return ::testing::AssertionFailure() << "linear velocities differ";
  if (std::memcmp(&a.getAngularVelocity(), &b.getAngularVelocity(), sizeof(btVector3)) != 0)
    return ::testing::AssertionFailure() << "angular velocities differ";
  return ::testing::AssertionSuccess();
}

// The leaves a broadphase ray walk hands over (their proxies' ids), in order, for a ray or sweep
// set up as Bullet's rays and sweeps set theirs up: from its start along `way`.
struct RayLeaves : btBroadphaseRayCallback {
  std::vector<int> ids;
  explicit RayLeaves(const btVector3& way) {
    const btVector3 dir = way.fuzzyZero() ? btVector3(0, 0, 0) : way.normalized();
    for (int k = 0; k < 3; ++k) {
      m_rayDirectionInverse[k] = dir[k] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[k];
      m_signs[k] = m_rayDirectionInverse[k] < 0;
    }
    m_lambda_max = dir.dot(way);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    ids.push_back(proxy->m_uniqueId);
    return true;
  }
};

}  // namespace bullet_rig
