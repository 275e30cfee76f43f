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
#include "engine/physics/SolverLanes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

#if defined(__SSE2__)
using lanes::Load;
using lanes::Store;
#endif

void ClearFeedback(btTypedConstraint& joint) {
  btJointFeedback* fb = joint.getJointFeedback();
  if (!fb) return;
  fb->m_appliedForceBodyA.setZero();
  fb->m_appliedTorqueBodyA.setZero();
  fb->m_appliedForceBodyB.setZero();
  fb->m_appliedTorqueBodyB.setZero();
}

// One body of a joint as every row of the joint sees it, read once per joint.
struct Side {
  Side(const btRigidBody& body, const btVector3& push, const btVector3& turnPush)
      : vel(body.getLinearVelocity() + push), spin(body.getAngularVelocity() + turnPush) {
    const btMatrix3x3& m = body.getInvInertiaTensorWorld();
#if defined(__SSE2__)
    // The inertia's columns (a lane per row of the matrix), for a product a column at a time.
    __m128 r0 = Load(m[0]), r1 = Load(m[1]), r2 = Load(m[2]), r3 = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    col0 = r0, col1 = r1, col2 = r2;
    factor = Load(body.getAngularFactor());
    mass = _mm_set1_ps(body.getInvMass());
    velocity = Load(vel);
    turning = Load(spin);
#else
    inertia = m;
    factor = body.getAngularFactor();
    mass = body.getInvMass();
#endif
  }
  btVector3 vel, spin;
#if defined(__SSE2__)
  __m128 col0, col1, col2, factor, mass, velocity, turning;
#else
  btMatrix3x3 inertia;
  btVector3 factor;
  btScalar mass;
#endif
};

// A row the joint has filled: its angular responses, its effective mass and the impulse that
// brings it to its target. Every lane of the vector work is the float operation Bullet does on
// that axis or row, and every sum is added in Bullet's order (x + y, then z; the terms of a sum
// left to right), so the bits are the same.
inline void Finish(btSolverConstraint& row, const Side& a, const Side& b, btScalar damping) {
#if defined(__SSE2__)
  const __m128 n1 = Load(row.m_contactNormal1), r1 = Load(row.m_relpos1CrossNormal);
  const __m128 n2 = Load(row.m_contactNormal2), r2 = Load(row.m_relpos2CrossNormal);
  // The inverse inertia times the row's angular axis: lane i is row i of the matrix dotted with it.
  const __m128 turnA = _mm_add_ps(
      _mm_add_ps(_mm_mul_ps(a.col0, _mm_shuffle_ps(r1, r1, 0x00)), _mm_mul_ps(a.col1, _mm_shuffle_ps(r1, r1, 0x55))),
      _mm_mul_ps(a.col2, _mm_shuffle_ps(r1, r1, 0xAA)));
  const __m128 turnB = _mm_add_ps(
      _mm_add_ps(_mm_mul_ps(b.col0, _mm_shuffle_ps(r2, r2, 0x00)), _mm_mul_ps(b.col1, _mm_shuffle_ps(r2, r2, 0x55))),
      _mm_mul_ps(b.col2, _mm_shuffle_ps(r2, r2, 0xAA)));
  Store(row.m_angularComponentA, _mm_mul_ps(turnA, a.factor));
  Store(row.m_angularComponentB, _mm_mul_ps(turnB, b.factor));
  // Four dot products at once, one a lane: the terms of the row's mass, then of its velocity.
  __m128 m0 = _mm_mul_ps(_mm_mul_ps(n1, a.mass), n1), m1 = _mm_mul_ps(turnA, r1);
  __m128 m2 = _mm_mul_ps(_mm_mul_ps(n2, b.mass), n2), m3 = _mm_mul_ps(turnB, r2);
  _MM_TRANSPOSE4_PS(m0, m1, m2, m3);
  alignas(16) float terms[4];
  _mm_store_ps(terms, _mm_add_ps(_mm_add_ps(m0, m1), m2));
  __m128 v0 = _mm_mul_ps(n1, a.velocity), v1 = _mm_mul_ps(r1, a.turning);
  __m128 v2 = _mm_mul_ps(n2, b.velocity), v3 = _mm_mul_ps(r2, b.turning);
  _MM_TRANSPOSE4_PS(v0, v1, v2, v3);
  alignas(16) float along[4];
  _mm_store_ps(along, _mm_add_ps(_mm_add_ps(v0, v1), v2));
  btScalar sum = terms[0];
  sum += terms[1];
  sum += terms[2];
  sum += terms[3];
  const btScalar relVel = (along[0] + along[1]) + (along[2] + along[3]);
#else
  const btVector3 turnA = a.inertia * row.m_relpos1CrossNormal;
  const btVector3 turnB = b.inertia * row.m_relpos2CrossNormal;
  row.m_angularComponentA = turnA * a.factor;
  row.m_angularComponentB = turnB * b.factor;
  btScalar sum = (row.m_contactNormal1 * a.mass).dot(row.m_contactNormal1);
  sum += turnA.dot(row.m_relpos1CrossNormal);
  sum += (row.m_contactNormal2 * b.mass).dot(row.m_contactNormal2);
  sum += turnB.dot(row.m_relpos2CrossNormal);
  const btScalar relVel = (row.m_contactNormal1.dot(a.vel) + row.m_relpos1CrossNormal.dot(a.spin)) +
                          (row.m_contactNormal2.dot(b.vel) + row.m_relpos2CrossNormal.dot(b.spin));
#endif
  row.m_jacDiagABInv = btFabs(sum) > SIMD_EPSILON ? btScalar(1.f) / sum : btScalar(0.f);
  const btScalar velocityError = btScalar(0.f) - relVel * damping;
  const btScalar positional = row.m_rhs;  // the joint's error, as it filled it
  row.m_rhs = positional * row.m_jacDiagABInv + velocityError * row.m_jacDiagABInv;
  row.m_appliedImpulse = 0.f;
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
    const btVector3 zero(0, 0, 0);
    const Side a(rbA, bodyA.m_originalBody ? bodyA.m_externalForceImpulse : zero,
                 bodyA.m_originalBody ? bodyA.m_externalTorqueImpulse : zero);
    const Side b(rbB, bodyB.m_originalBody ? bodyB.m_externalForceImpulse : zero,
                 bodyB.m_originalBody ? bodyB.m_externalTorqueImpulse : zero);
    const btScalar breaking = joint.getBreakingImpulseThreshold();
    for (int j = 0; j < n; ++j) {
      btSolverConstraint& row = rows[j];
      if (row.m_upperLimit >= breaking) row.m_upperLimit = breaking;
      if (row.m_lowerLimit <= -breaking) row.m_lowerLimit = -breaking;
      row.m_originalContactPoint = &joint;
      Finish(row, a, b, fill.m_damping);
    }
  }
}

}  // namespace engine
