// The per-body work of a step around the solver (BodySteps.h): the prediction, the move after the
// solver and the gyroscopic impulse, from a rotation worked out once a step, to Bullet's bits;
// and the world's and the solver's passes that use them.
#include <cstring>

#include "engine/physics/BodySteps.h"
#include "engine/physics/PhysicsImpl.h"

namespace engine {

void BodySteps::Reserve(int objects) {
  if (objects > static_cast<int>(slots_.size())) slots_.resize(static_cast<size_t>(objects));
}

const btQuaternion& BodySteps::Rotation(const btCollisionObject& body) {
  const int at = body.getWorldArrayIndex();
  if (at < 0) {  // not in a world: nothing to keep it by
    static thread_local btQuaternion loose;
    body.getWorldTransform().getBasis().getRotation(loose);
    return loose;
  }
  if (at >= static_cast<int>(slots_.size())) slots_.resize(static_cast<size_t>(at) * 2 + 16);
  Slot& s = slots_[static_cast<size_t>(at)];
  const btMatrix3x3& basis = body.getWorldTransform().getBasis();
  // The same bits give the same rotation; the fourth lane of each row is copied along, and a
  // mismatch there only costs a fresh one.
  if (s.body != &body || std::memcmp(&s.basis, &basis, sizeof(btMatrix3x3)) != 0) {
    s.body = &body;
    s.basis = basis;
    basis.getRotation(s.rotation);
  }
  return s.rotation;
}

void BodySteps::Predict(const btRigidBody& body, btScalar timeStep, btTransform& predicted) {
  // btTransformUtil::integrateTransform (the exponential map), its rotation kept.
  const btTransform& cur = body.getWorldTransform();
  const btVector3& linvel = body.getLinearVelocity();
  const btVector3& angvel = body.getAngularVelocity();
  predicted.setOrigin(cur.getOrigin() + linvel * timeStep);
  btScalar angle = 0;
  const btScalar angle2 = angvel.length2();
  if (angle2 > SIMD_EPSILON) angle = btSqrt(angle2);
  if (angle * timeStep > ANGULAR_MOTION_THRESHOLD) angle = ANGULAR_MOTION_THRESHOLD / timeStep;
  btVector3 axis;
  if (angle < btScalar(0.001))
    axis = angvel *
           (btScalar(0.5) * timeStep - (timeStep * timeStep * timeStep) * (btScalar(0.020833333333)) * angle * angle);
  else
    axis = angvel * (btSin(btScalar(0.5) * angle * timeStep) / angle);
  const btQuaternion turn(axis.x(), axis.y(), axis.z(), btCos(angle * timeStep * btScalar(0.5)));
  btQuaternion orn = turn * Rotation(body);
  orn.safeNormalize();
  if (orn.length2() > SIMD_EPSILON)
    predicted.setRotation(orn);
  else
    predicted.setBasis(cur.getBasis());
}

btVector3 BodySteps::GyroscopicImpulse(const btRigidBody& body, btScalar step) {
  // One Newton step of the implicit gyroscopic update in the body's frame, then back to the world.
  const btVector3 idl = body.getLocalInertia();
  const btVector3 omega1 = body.getAngularVelocity();
  const btQuaternion& q = Rotation(body);
  btVector3 omegab = quatRotate(q.inverse(), omega1);
  btMatrix3x3 ib;
  ib.setValue(idl.x(), 0, 0, 0, idl.y(), 0, 0, 0, idl.z());
  const btVector3 ibo = ib * omegab;
  const btVector3 f = step * omegab.cross(ibo);
  btMatrix3x3 skew0;
  omegab.getSkewSymmetricMatrix(&skew0[0], &skew0[1], &skew0[2]);
  const btVector3 om = ib * omegab;
  btMatrix3x3 skew1;
  om.getSkewSymmetricMatrix(&skew1[0], &skew1[1], &skew1[2]);
  const btMatrix3x3 j = ib + (skew0 * ib - skew1) * step;
  const btVector3 div = j.solve33(f);
  omegab = omegab - div;
  const btVector3 omega2 = quatRotate(q, omegab);
  return omega2 - omega1;
}

// ---------------------------------------------------------------------------------------------
// The world's passes.

void StepWorld::integrateTransforms(btScalar timeStep) {
  if (m_applySpeculativeContactRestitution) {
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    return;
  }
  if (m_nonStaticRigidBodies.size() == 0) return;
  steps_.Integrate(&m_nonStaticRigidBodies[0], m_nonStaticRigidBodies.size(), timeStep,
                   getDispatchInfo().m_useContinuous,
                   [&](btRigidBody* body) { integrateTransformsInternal(&body, 1, timeStep); });
}

void StepWorld::createPredictiveContacts(btScalar timeStep) {
  releasePredictiveContacts();
  if (m_nonStaticRigidBodies.size() == 0) return;
  BodySteps::PredictContacts(&m_nonStaticRigidBodies[0], m_nonStaticRigidBodies.size(), timeStep,
                             getDispatchInfo().m_useContinuous,
                             [&](btRigidBody* body) { createPredictiveContactsInternal(&body, 1, timeStep); });
}

// ---------------------------------------------------------------------------------------------
// The solver's pass over its bodies (btSequentialImpulseConstraintSolver::convertBodies).

void ReservedSolver::convertBodies(btCollisionObject** bodies, int numBodies, const btContactSolverInfo& info) {
  if (!steps_) {
    btSequentialImpulseConstraintSolver::convertBodies(bodies, numBodies, info);
    return;
  }
  for (int i = 0; i < numBodies; ++i) bodies[i]->setCompanionId(-1);
  m_kinematicBodyUniqueIdToSolverBodyTable.resize(0);
  m_tmpSolverBodyPool.reserve(numBodies + 1);
  m_tmpSolverBodyPool.resize(0);
  for (int i = 0; i < numBodies; ++i) {
    const int id = getOrInitSolverBody(*bodies[i], info.m_timeStep);
    btRigidBody* body = btRigidBody::upcast(bodies[i]);
    if (!body || !body->getInvMass()) continue;
    btSolverBody& solverBody = m_tmpSolverBodyPool[id];
    const int flags = body->getFlags();
    if (flags & BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT) {
      const btVector3 gyro = body->computeGyroscopicForceExplicit(info.m_maxGyroscopicForce);
      solverBody.m_externalTorqueImpulse -= gyro * body->getInvInertiaTensorWorld() * info.m_timeStep;
    }
    if (flags & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD)
      solverBody.m_externalTorqueImpulse += body->computeGyroscopicImpulseImplicit_World(info.m_timeStep);
    if (flags & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY)
      solverBody.m_externalTorqueImpulse += steps_->GyroscopicImpulse(*body, info.m_timeStep);
  }
}

}  // namespace engine
