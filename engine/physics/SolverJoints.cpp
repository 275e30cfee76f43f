// The solver's set-up of the joints' rows, as Bullet's own: each joint says how many rows it
// needs and fills their axes, errors and limits, and every row is then given its effective mass
// and the impulse that brings it to its target. Each row's angular response is worked out once
// where Bullet works it out twice (once for the row update, once for the row's mass: the same
// product of the same numbers), and what the two bodies bring to every row once per joint; the
// rest is the same float operations in the same order, so the rows hold the same bits
// (SolverRows_test.cpp, JointRows_test.cpp).
#include <cstring>
#include <typeinfo>

#include "engine/physics/JointRows.h"
#include "engine/physics/PhysicsImpl.h"

namespace engine {

namespace {

void ClearFeedback(btTypedConstraint& joint) {
  btJointFeedback* fb = joint.getJointFeedback();
  if (!fb) return;
  fb->m_appliedForceBodyA.setZero();
  fb->m_appliedTorqueBodyA.setZero();
  fb->m_appliedForceBodyB.setZero();
  fb->m_appliedTorqueBodyB.setZero();
}

// Joints of the kinds whose own per-pass solve does nothing: Bullet's cone-twist and hinge
// joints always give the solver rows (no setter turns their old self-solving mode on).
bool RowsOnly(const btTypedConstraint& joint) {
  const std::type_info& kind = typeid(joint);
  return kind == typeid(StepConeTwist) || kind == typeid(btHingeConstraint) || kind == typeid(btConeTwistConstraint);
}

}  // namespace

void ReservedSolver::convertJoints(btTypedConstraint** constraints, int numConstraints,
                                   const btContactSolverInfo& info) {
  selfSolving_ = false;
  for (int i = 0; i < numConstraints; ++i) {
    constraints[i]->buildJacobian();
    constraints[i]->internalSetAppliedImpulse(0.0f);
    selfSolving_ = selfSolving_ || !RowsOnly(*constraints[i]);
  }
  m_tmpConstraintSizesPool.resizeNoInitialize(numConstraints);
  int total = 0;
  for (int i = 0; i < numConstraints; ++i) {
    btTypedConstraint::btConstraintInfo1& size = m_tmpConstraintSizesPool[i];
    ClearFeedback(*constraints[i]);
    if (constraints[i]->isEnabled()) {
      constraints[i]->getInfo1(&size);
    } else {
      size.m_numConstraintRows = 0;
      size.nub = 0;
    }
    total += size.m_numConstraintRows;
  }
  m_tmpSolverNonContactConstraintPool.resizeNoInitialize(total);
  if (total == 0) return;
  btSolverConstraint* const pool = &m_tmpSolverNonContactConstraintPool[0];

  int at = 0;
  for (int i = 0; i < numConstraints; ++i) {
    const int n = m_tmpConstraintSizesPool[i].m_numConstraintRows;
    if (n == 0) continue;
    btTypedConstraint& joint = *constraints[i];
    btRigidBody& rbA = joint.getRigidBodyA();
    btRigidBody& rbB = joint.getRigidBodyB();
    const int idA = getOrInitSolverBody(rbA, info.m_timeStep);
    const int idB = getOrInitSolverBody(rbB, info.m_timeStep);
    btSolverConstraint* const rows = pool + at;
    at += n;

    const int iterations =
        joint.getOverrideNumSolverIterations() > 0 ? joint.getOverrideNumSolverIterations() : info.m_numIterations;
    if (iterations > m_maxOverrideNumSolverIterations) m_maxOverrideNumSolverIterations = iterations;
    for (int j = 0; j < n; ++j) {
      // Cleared row by row: a fixed size the compiler clears in a few wide stores.
      std::memset(static_cast<void*>(rows + j), 0, sizeof(btSolverConstraint));
      rows[j].m_lowerLimit = -SIMD_INFINITY;
      rows[j].m_upperLimit = SIMD_INFINITY;
      rows[j].m_solverBodyIdA = idA;
      rows[j].m_solverBodyIdB = idB;
      rows[j].m_overrideNumSolverIterations = iterations;
    }

    btTypedConstraint::btConstraintInfo2 fill;
    fill.fps = 1.f / info.m_timeStep;
    fill.erp = info.m_erp;
    fill.m_J1linearAxis = rows->m_contactNormal1;
    fill.m_J1angularAxis = rows->m_relpos1CrossNormal;
    fill.m_J2linearAxis = rows->m_contactNormal2;
    fill.m_J2angularAxis = rows->m_relpos2CrossNormal;
    fill.rowskip = sizeof(btSolverConstraint) / sizeof(btScalar);
    fill.m_constraintError = &rows->m_rhs;
    rows->m_cfm = info.m_globalCfm;  // the first row's only, as Bullet has it
    fill.m_damping = info.m_damping;
    fill.cfm = &rows->m_cfm;
    fill.m_lowerLimit = &rows->m_lowerLimit;
    fill.m_upperLimit = &rows->m_upperLimit;
    fill.m_numIterations = info.m_numIterations;
    joint.getInfo2(&fill);

    // What both bodies bring to every row: their inverse masses and inertias, and their velocities
    // with this step's outside pushes (none for a body the solver does not move).
    const btSolverBody& bodyA = m_tmpSolverBodyPool[idA];
    const btSolverBody& bodyB = m_tmpSolverBodyPool[idB];
    const btScalar breaking = joint.getBreakingImpulseThreshold();
    const btMatrix3x3& inertiaA = rbA.getInvInertiaTensorWorld();
    const btMatrix3x3& inertiaB = rbB.getInvInertiaTensorWorld();
    const btScalar massA = rbA.getInvMass(), massB = rbB.getInvMass();
    const btVector3 zero(0, 0, 0);
    const btVector3 velA = rbA.getLinearVelocity() + (bodyA.m_originalBody ? bodyA.m_externalForceImpulse : zero);
    const btVector3 spinA = rbA.getAngularVelocity() + (bodyA.m_originalBody ? bodyA.m_externalTorqueImpulse : zero);
    const btVector3 velB = rbB.getLinearVelocity() + (bodyB.m_originalBody ? bodyB.m_externalForceImpulse : zero);
    const btVector3 spinB = rbB.getAngularVelocity() + (bodyB.m_originalBody ? bodyB.m_externalTorqueImpulse : zero);
    for (int j = 0; j < n; ++j) {
      btSolverConstraint& row = rows[j];
      if (row.m_upperLimit >= breaking) row.m_upperLimit = breaking;
      if (row.m_lowerLimit <= -breaking) row.m_lowerLimit = -breaking;
      row.m_originalContactPoint = &joint;
      const btVector3 turnA = inertiaA * row.m_relpos1CrossNormal;
      const btVector3 turnB = inertiaB * row.m_relpos2CrossNormal;
      row.m_angularComponentA = turnA * rbA.getAngularFactor();
      row.m_angularComponentB = turnB * rbB.getAngularFactor();
      btScalar sum = (row.m_contactNormal1 * massA).dot(row.m_contactNormal1);
      sum += turnA.dot(row.m_relpos1CrossNormal);
      sum += (row.m_contactNormal2 * massB).dot(row.m_contactNormal2);
      sum += turnB.dot(row.m_relpos2CrossNormal);
      row.m_jacDiagABInv = btFabs(sum) > SIMD_EPSILON ? btScalar(1.f) / sum : btScalar(0.f);
      const btScalar along = row.m_contactNormal1.dot(velA) + row.m_relpos1CrossNormal.dot(spinA);
      const btScalar alongB = row.m_contactNormal2.dot(velB) + row.m_relpos2CrossNormal.dot(spinB);
      const btScalar relVel = along + alongB;
      const btScalar velocityError = btScalar(0.f) - relVel * fill.m_damping;
      const btScalar positional = row.m_rhs;  // the joint's error, as it filled it
      row.m_rhs = positional * row.m_jacDiagABInv + velocityError * row.m_jacDiagABInv;
      row.m_appliedImpulse = 0.f;
    }
  }
}

}  // namespace engine
