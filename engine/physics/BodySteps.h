#pragma once
// Internal to engine/physics: the per-body work of a step around the solver, to the same bits as
// Bullet's (the same operations in the same order, PhysicsIntegrate.cpp): a dynamic body's pose
// predicted before the contacts and moved on after the solver, and its gyroscopic impulse at the
// solver's set-up. Each of these starts from the rotation of the body's basis, and the basis does
// not change between the prediction and the move: its rotation is worked out once a step and
// kept here. A fast body Bullet sweeps (a continuous one above its motion threshold) is left to
// Bullet's own code, one body at a time in the same order.
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace engine {

class BodySteps {
 public:
  // Room for bodies up to this index in the world's list of objects.
  void Reserve(int objects);

  // The rotation of the body's basis (btMatrix3x3::getRotation), kept while the basis stays.
  const btQuaternion& Rotation(const btCollisionObject& body);

  // btRigidBody::predictIntegratedTransform.
  void Predict(const btRigidBody& body, btScalar timeStep, btTransform& predicted);

  // A body Bullet sweeps this step: a continuous one whose predicted move (its origin's, which
  // does not depend on its turn) is longer than its threshold.
  static bool Swept(const btRigidBody& body, btScalar timeStep, bool continuous) {
    const btScalar threshold = body.getCcdSquareMotionThreshold();
    if (!continuous || threshold == btScalar(0)) return false;
    const btVector3& origin = body.getWorldTransform().getOrigin();
    const btVector3 predicted = origin + body.getLinearVelocity() * timeStep;
    return threshold < (predicted - origin).length2();
  }

  // btDiscreteDynamicsWorld::integrateTransformsInternal over these bodies; `sweep` is handed each
  // body Bullet sweeps (Bullet's code for that one body).
  template <class Sweep>
  void Integrate(btRigidBody** bodies, int count, btScalar timeStep, bool continuous, Sweep&& sweep) {
    btTransform predicted;
    for (int i = 0; i < count; ++i) {
      btRigidBody* body = bodies[i];
      body->setHitFraction(1.f);
      if (!body->isActive() || body->isStaticOrKinematicObject()) continue;
      if (Swept(*body, timeStep, continuous)) {
        sweep(body);
        continue;
      }
      Predict(*body, timeStep, predicted);
      body->proceedToTransform(predicted);
    }
  }

  // btDiscreteDynamicsWorld::createPredictiveContactsInternal over these bodies: a body that is
  // not swept only has its hit fraction reset (its predicted pose is read by nothing else).
  template <class Sweep>
  static void PredictContacts(btRigidBody** bodies, int count, btScalar timeStep, bool continuous, Sweep&& sweep) {
    for (int i = 0; i < count; ++i) {
      btRigidBody* body = bodies[i];
      body->setHitFraction(1.f);
      if (body->isActive() && !body->isStaticOrKinematicObject() && Swept(*body, timeStep, continuous)) sweep(body);
    }
  }

  // btRigidBody::computeGyroscopicImpulseImplicit_Body.
  btVector3 GyroscopicImpulse(const btRigidBody& body, btScalar step);

 private:
  struct Slot {
    const btCollisionObject* body = nullptr;
    btMatrix3x3 basis;
    btQuaternion rotation;
  };
  std::vector<Slot> slots_;  // by the body's index in the world's list of objects
};

}  // namespace engine
