/*
 * Supplies the solver rows of a cone-twist joint. getInfo1 measures the angles, decides how many
 * rows are needed and keeps the results; getInfo2 then writes the rows from them, so both must see
 * the same body poses. The fast path serves only joints that pass Plain, and the others go to
 * Bullet's own implementation in both calls.
 */
#include "engine/physics/JointRows.h"

namespace engine {

// The rotations are read back from the base class, which is constructed first, so they match the
// offsets it holds. Keeping them as quaternions saves a matrix conversion at each measurement.
StepConeTwist::StepConeTwist(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB)
    : btConeTwistConstraint(a, b, frameA, frameB),
      frameA_(getFrameOffsetA().getRotation()),
      frameB_(getFrameOffsetB().getRotation()) {}

void StepConeTwist::setFrames(const btTransform& frameA, const btTransform& frameB) {
  // The base has to take the new frames first, because the cached rotations are read back from it.
  btConeTwistConstraint::setFrames(frameA, frameB);
  frameA_ = getFrameOffsetA().getRotation();
  frameB_ = getFrameOffsetB().getRotation();
}

// The flags become nonzero once an ERP or CFM is set on the constraint. Spans under the fix
// threshold need different swing rows, which getInfo2 does not write.
bool StepConeTwist::Plain() {
  return !isMotorEnabled() && !getAngularOnly() && getFlags() == 0 && getSwingSpan1() >= getFixThresh() &&
         getSwingSpan2() >= getFixThresh();
}

// How far the joint is past its limits, from B's side: the rotation of A's frame against B's,
// split into the cone (where the twist axis points) and the twist about it.
void StepConeTwist::Angles(const btTransform& a, const btTransform& b) {
  static const btVector3 kTwistAxis(1, 0, 0);
  const btQuaternion qA = a.getRotation() * frameA_;
  const btQuaternion qB = b.getRotation() * frameB_;
  // A's joint frame seen from B's. The cone is the shortest rotation that takes the X axis to
  // where A's twist axis points; removing it from the whole leaves the pure twist.
  const btQuaternion qAB = qB.inverse() * qA;
  btVector3 pointing = quatRotate(qAB, kTwistAxis);
  pointing.normalize();
  btQuaternion cone = shortestArcQuat(kTwistAxis, pointing);
  cone.normalize();
  btQuaternion twist = cone.inverse() * qAB;
  twist.normalize();

  const btScalar softness = getLimitSoftness();
  swing_ = false;
  btScalar swingAngle, swingLimit = 0;
  btVector3 swingAxis;
  computeConeLimitInfo(cone, swingAngle, swingAxis, swingLimit);
  // The limit starts to act at softness times the span. With a limit of 0.8 and a softness of 0.5,
  // an angle of 0.5 is past the 0.4 threshold and leaves a correction of 0.1.
  if (swingAngle > swingLimit * softness) {
    swing_ = true;
    swingCorrection_ = swingAngle - swingLimit * softness;
    adjustSwingAxisToUseEllipseNormal(swingAxis);
    // The axis is worked out in B's joint frame, so qB takes it to world space. The minus sign
    // makes the row turn the bodies back towards the limit.
    swingAxis_ = quatRotate(qB, -swingAxis);
  }
  twist_ = false;
  const btScalar span = getTwistSpan();
  // A negative span means no twist limit, so no twist row is made.
  if (span >= btScalar(0)) {
    btScalar twistAngle;
    btVector3 twistAxis;
    computeTwistLimitInfo(twist, twistAngle, twistAxis);
    if (twistAngle > span * softness) {
      twist_ = true;
      twistCorrection_ = twistAngle - span * softness;
      twistAxis_ = quatRotate(qB, -twistAxis);
    }
  }
}

void StepConeTwist::getInfo1(btConstraintInfo1* info) {
  if (!Plain()) {
    // Drops any angles kept from before, so that they cannot be used if the joint becomes plain
    // again.
    counted_ = false;
    btConeTwistConstraint::getInfo1(info);
    return;
  }
  Angles(m_rbA.getCenterOfMassTransform(), m_rbB.getCenterOfMassTransform());
  counted_ = true;
  // Three rows keep the anchors together; one more per limit passed.
  info->m_numConstraintRows = 3 + (swing_ ? 1 : 0) + (twist_ ? 1 : 0);
  // Each limit row takes one from nub: past the swing limit alone, the joint has 4 rows and a nub
  // of 2.
  info->nub = 3 - (swing_ ? 1 : 0) - (twist_ ? 1 : 0);
}

void StepConeTwist::getInfo2(btConstraintInfo2* info) {
  if (!Plain()) {
    btConeTwistConstraint::getInfo2(info);
    return;
  }
  const btTransform& transA = m_rbA.getCenterOfMassTransform();
  const btTransform& transB = m_rbB.getCenterOfMassTransform();
  // Measures here when no count came before this call. Clearing the flag afterwards makes the kept
  // angles good for one fill only, so a later call cannot work from old poses.
  if (!counted_) Angles(transA, transB);
  counted_ = false;
  const int skip = info->rowskip;

  // The anchors: A's moves with +1, B's with -1, about each body's centre.
  info->m_J1linearAxis[0] = 1;
  // Rows lie rowskip values apart in one flat array, so skip + 1 is the Y entry of the second row.
  // Together the three entries form an identity matrix.
  info->m_J1linearAxis[skip + 1] = 1;
  info->m_J1linearAxis[2 * skip + 2] = 1;
  const btVector3 a1 = transA.getBasis() * getFrameOffsetA().getOrigin();
  {
    const btVector3 neg = -a1;
    neg.getSkewSymmetricMatrix(reinterpret_cast<btVector3*>(info->m_J1angularAxis),
                               reinterpret_cast<btVector3*>(info->m_J1angularAxis + skip),
                               reinterpret_cast<btVector3*>(info->m_J1angularAxis + 2 * skip));
  }
  info->m_J2linearAxis[0] = -1;
  info->m_J2linearAxis[skip + 1] = -1;
  info->m_J2linearAxis[2 * skip + 2] = -1;
  const btVector3 a2 = transB.getBasis() * getFrameOffsetB().getOrigin();
  a2.getSkewSymmetricMatrix(reinterpret_cast<btVector3*>(info->m_J2angularAxis),
                            reinterpret_cast<btVector3*>(info->m_J2angularAxis + skip),
                            reinterpret_cast<btVector3*>(info->m_J2angularAxis + 2 * skip));
  const btScalar k = info->fps * info->erp;
  for (int j = 0; j < 3; ++j) {
    // The error is a target velocity that closes the gap between the anchors. With fps 60 and erp
    // 0.2, k is 12, so a gap of 0.01 asks for 0.12 per second.
    info->m_constraintError[j * skip] = k * (a2[j] + transB.getOrigin()[j] - a1[j] - transA.getOrigin()[j]);
    info->m_lowerLimit[j * skip] = -SIMD_INFINITY;
    info->m_upperLimit[j * skip] = SIMD_INFINITY;
  }

  // The limits passed: a row about the axis that leads back inside, pushing only that way.
  int row = 3 * skip;
  const btScalar relax = getRelaxationFactor();
  const btScalar bias = info->fps * getBiasFactor();
  if (swing_) {
    // The relaxation factor enters squared: at 0.5 the row's axis is scaled by 0.25.
    const btVector3 ax = swingAxis_ * relax * relax;
    for (int i = 0; i < 3; ++i) {
      info->m_J1angularAxis[row + i] = ax[i];
      info->m_J2angularAxis[row + i] = -ax[i];
    }
    info->m_constraintError[row] = bias * swingCorrection_;
    info->m_lowerLimit[row] = 0;
    info->m_upperLimit[row] = SIMD_INFINITY;
    row += skip;
  }
  if (twist_) {
    const btVector3 ax = twistAxis_ * relax * relax;
    for (int i = 0; i < 3; ++i) {
      info->m_J1angularAxis[row + i] = ax[i];
      info->m_J2angularAxis[row + i] = -ax[i];
    }
    info->m_constraintError[row] = bias * twistCorrection_;
    // With a positive span the row pushes one way only, so it never holds the joint against its
    // limit. A zero span leaves no free range, so the row may push both ways.
    if (getTwistSpan() > btScalar(0)) {
      const bool over = twistCorrection_ > btScalar(0);
      info->m_lowerLimit[row] = over ? btScalar(0) : -SIMD_INFINITY;
      info->m_upperLimit[row] = over ? SIMD_INFINITY : btScalar(0);
    } else {
      info->m_lowerLimit[row] = -SIMD_INFINITY;
      info->m_upperLimit[row] = SIMD_INFINITY;
    }
  }
}

}  // namespace engine
