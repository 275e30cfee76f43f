#pragma once
// Internal to engine/physics: the game's cone-twist joint as the solver sees it. Bullet's own
// works out the joint's angles (how far the swing and the twist are past their limits) when the
// solver counts the joint's rows, and again from the same poses when it fills them; this one
// works them out once a step and fills the rows from what it kept. Both are the same float
// operations in the same order, so the rows hold the same bits (JointRows_test.cpp). Joints
// set up in ways the game does not use (motor, fixed swing, own ERP or CFM) are left to Bullet.
#include <btBulletDynamicsCommon.h>

namespace engine {

class StepConeTwist : public btConeTwistConstraint {
 public:
  StepConeTwist(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB);

  void getInfo1(btConstraintInfo1* info) override;
  void getInfo2(btConstraintInfo2* info) override;
  void setFrames(const btTransform& frameA, const btTransform& frameB) override;

 private:
  bool Plain();  // set up as the game sets its joints up (the rows below cover it)
  void Angles(const btTransform& a, const btTransform& b);

  // The rotations of the joint's frames in their bodies, kept as they are worked out each step.
  btQuaternion frameA_, frameB_;
  bool counted_ = false;  // getInfo1 has worked the angles out for the getInfo2 that follows
  bool swing_ = false;    // past its swing limit: a swing row
  bool twist_ = false;    // past its twist limit: a twist row
  btScalar swingCorrection_ = 0, twistCorrection_ = 0;
  btVector3 swingAxis_{0, 0, 0}, twistAxis_{0, 0, 0};  // world space
};

}  // namespace engine
