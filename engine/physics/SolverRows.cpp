// One pass of the solver over its rows, as Bullet's own pass in the solver mode the game uses
// (rows in their set order, contacts before their friction), with the row update inlined in the
// loop instead of called through a pointer per row. Every row is worked out by the same float
// operations in the same order as Bullet's plain row update (the one its build uses), so a step
// gives the same bits; any other mode or row update is left to Bullet.
#include "engine/physics/PhysicsImpl.h"
#include "engine/physics/SolverLanes.h"

#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// One row: the impulse that brings the velocity along the row to its target, clamped to the
// row's limits (contacts: lower only), given to both bodies. Returns the change of impulse. The vector work runs four
// lanes wide where the machine has them: each lane does the float operation Bullet does on that axis, and the sums of
// products are added in Bullet's order (x + y, then z), so the bits are the same; the unused fourth lane is never
// stored.
#if defined(__SSE2__)
using lanes::Load;
using lanes::Store;
inline void Apply(btSolverBody& body, __m128 normal, const btVector3& angular, __m128 impulse) {
  if (!body.m_originalBody) return;
  const __m128 lin =
      _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(normal, Load(body.internalGetInvMass())), impulse), Load(body.m_linearFactor));
  const __m128 ang = _mm_mul_ps(Load(angular), _mm_mul_ps(impulse, Load(body.m_angularFactor)));
  Store(body.internalGetDeltaLinearVelocity(), _mm_add_ps(Load(body.internalGetDeltaLinearVelocity()), lin));
  Store(body.internalGetDeltaAngularVelocity(), _mm_add_ps(Load(body.internalGetDeltaAngularVelocity()), ang));
}
#endif

template <bool kUpperLimit>
inline btScalar SolveRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
  btScalar delta = c.m_rhs - btScalar(c.m_appliedImpulse) * c.m_cfm;
#if defined(__SSE2__)
  const __m128 n1 = Load(c.m_contactNormal1), n2 = Load(c.m_contactNormal2);
  const __m128 linA = _mm_mul_ps(n1, Load(a.internalGetDeltaLinearVelocity()));
  const __m128 angA = _mm_mul_ps(Load(c.m_relpos1CrossNormal), Load(a.internalGetDeltaAngularVelocity()));
  const __m128 linB = _mm_mul_ps(n2, Load(b.internalGetDeltaLinearVelocity()));
  const __m128 angB = _mm_mul_ps(Load(c.m_relpos2CrossNormal), Load(b.internalGetDeltaAngularVelocity()));
  // Lanes: the linear and angular sums of a, then of b.
  const __m128 xyA = _mm_unpacklo_ps(linA, angA), xyB = _mm_unpacklo_ps(linB, angB);
  const __m128 zA = _mm_unpackhi_ps(linA, angA), zB = _mm_unpackhi_ps(linB, angB);
  const __m128 x = _mm_movelh_ps(xyA, xyB), y = _mm_movehl_ps(xyB, xyA), z = _mm_movelh_ps(zA, zB);
  const __m128 dots = _mm_add_ps(_mm_add_ps(x, y), z);
  const btScalar alongA = _mm_cvtss_f32(_mm_add_ss(dots, _mm_shuffle_ps(dots, dots, 1)));
  const btScalar alongB = _mm_cvtss_f32(_mm_add_ss(_mm_movehl_ps(dots, dots), _mm_shuffle_ps(dots, dots, 3)));
#else
  const btScalar alongA = c.m_contactNormal1.dot(a.internalGetDeltaLinearVelocity()) +
                          c.m_relpos1CrossNormal.dot(a.internalGetDeltaAngularVelocity());
  const btScalar alongB = c.m_contactNormal2.dot(b.internalGetDeltaLinearVelocity()) +
                          c.m_relpos2CrossNormal.dot(b.internalGetDeltaAngularVelocity());
#endif
  delta -= alongA * c.m_jacDiagABInv;
  delta -= alongB * c.m_jacDiagABInv;
  const btScalar sum = btScalar(c.m_appliedImpulse) + delta;
  lanes::Clamp<kUpperLimit>(c, sum, delta);
#if defined(__SSE2__)
  const __m128 impulse = _mm_set1_ps(delta);
  Apply(a, n1, c.m_angularComponentA, impulse);
  Apply(b, n2, c.m_angularComponentB, impulse);
#else
  a.internalApplyImpulse(c.m_contactNormal1 * a.internalGetInvMass(), c.m_angularComponentA, delta);
  b.internalApplyImpulse(c.m_contactNormal2 * b.internalGetInvMass(), c.m_angularComponentB, delta);
#endif
  return delta;
}

// The largest squared residual of a pass (the change of impulse over the row's effective mass,
// in the precision Bullet gives it), as Bullet keeps it. Bullet's iterations only ask whether it
// is at most the threshold, so once it is above, a row's residual can change that answer only by
// being NaN (it then replaces the largest, and a later small one replaces the NaN); where every
// row's effective mass is finite and nonzero, that is only when the change is NaN, and the other
// rows' residuals are not worked out. The pass then returns a value above the threshold, maybe
// below Bullet's largest; the answer is the same.
struct Residual {
  btScalar largest = 0;
  btScalar threshold = 0;
  bool plain = false;  // every row's effective mass is finite and nonzero
};

inline void Keep(Residual& kept, btScalar delta, btScalar jacDiagABInv) {
  if (kept.plain && kept.largest > kept.threshold && delta == delta) return;
  const btScalar residual = static_cast<btScalar>(delta * (1. / jacDiagABInv));
  const btScalar r2 = residual * residual;
  kept.largest = kept.largest > r2 ? kept.largest : r2;
}

template <typename Rows>
inline bool Plain(const Rows& rows) {
  for (int j = 0, n = rows.size(); j < n; ++j) {
    const btScalar jac = rows[j].m_jacDiagABInv;
    if (!(std::fabs(jac) <= std::numeric_limits<btScalar>::max()) || jac == btScalar(0)) return false;
  }
  return true;
}

#if defined(__SSE2__)
// Rows of one joint or one contact come one after another between the same two bodies. Over such
// a run the two bodies' velocity changes and factors stay in registers and go back to the bodies
// once at its end: each row still reads the values the row before it left, and does the same
// float operations on them, so the bits are those of the row-by-row pass. (Only the xyz lanes are
// ever stored; the fourth lane is never read into them.)
struct Held {
  __m128 lin, ang, invMass, linearFactor, angularFactor;
  bool live;
};

inline Held Hold(btSolverBody& body) {
  return {Load(body.internalGetDeltaLinearVelocity()),
          Load(body.internalGetDeltaAngularVelocity()),
          Load(body.internalGetInvMass()),
          Load(body.m_linearFactor),
          Load(body.m_angularFactor),
          body.m_originalBody != nullptr};
}

inline void Release(btSolverBody& body, const Held& held) {
  if (!held.live) return;
  Store(body.internalGetDeltaLinearVelocity(), held.lin);
  Store(body.internalGetDeltaAngularVelocity(), held.ang);
}

inline void ApplyHeld(Held& body, __m128 normal, const btVector3& angular, __m128 impulse) {
  if (!body.live) return;
  const __m128 lin = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(normal, body.invMass), impulse), body.linearFactor);
  const __m128 ang = _mm_mul_ps(Load(angular), _mm_mul_ps(impulse, body.angularFactor));
  body.lin = _mm_add_ps(body.lin, lin);
  body.ang = _mm_add_ps(body.ang, ang);
}

// SolveRow on two different bodies held in registers.
template <bool kUpperLimit>
inline btScalar SolveHeld(Held& a, Held& b, btSolverConstraint& c) {
  btScalar delta = c.m_rhs - btScalar(c.m_appliedImpulse) * c.m_cfm;
  const __m128 n1 = Load(c.m_contactNormal1), n2 = Load(c.m_contactNormal2);
  const __m128 linA = _mm_mul_ps(n1, a.lin);
  const __m128 angA = _mm_mul_ps(Load(c.m_relpos1CrossNormal), a.ang);
  const __m128 linB = _mm_mul_ps(n2, b.lin);
  const __m128 angB = _mm_mul_ps(Load(c.m_relpos2CrossNormal), b.ang);
  // Lanes: the linear sums of a and b, then their angular sums; then a's and b's velocity along
  // the row (linear + angular, as Bullet adds them), each times the effective mass.
  const __m128 xyLin = _mm_unpacklo_ps(linA, linB), xyAng = _mm_unpacklo_ps(angA, angB);
  const __m128 zLin = _mm_unpackhi_ps(linA, linB), zAng = _mm_unpackhi_ps(angA, angB);
  const __m128 x = _mm_movelh_ps(xyLin, xyAng), y = _mm_movehl_ps(xyAng, xyLin), z = _mm_movelh_ps(zLin, zAng);
  const __m128 dots = _mm_add_ps(_mm_add_ps(x, y), z);
  const __m128 along = _mm_mul_ps(_mm_add_ps(dots, _mm_movehl_ps(dots, dots)), _mm_set1_ps(c.m_jacDiagABInv));
  delta -= _mm_cvtss_f32(along);
  delta -= _mm_cvtss_f32(_mm_shuffle_ps(along, along, 1));
  const btScalar sum = btScalar(c.m_appliedImpulse) + delta;
  lanes::Clamp<kUpperLimit>(c, sum, delta);
  const __m128 impulse = _mm_set1_ps(delta);
  ApplyHeld(a, n1, c.m_angularComponentA, impulse);
  ApplyHeld(b, n2, c.m_angularComponentB, impulse);
  return delta;
}
#endif

// The rows 0..n-1 (rowAt(j)) in order, those that take() says are due this pass, their residuals
// kept. Runs between the same two different bodies are solved with the bodies held.
template <bool kUpperLimit, typename RowAt, typename Take>
inline void SolveRows(btSolverBody* bodies, int n, RowAt rowAt, Take take, Residual& kept) {
  if (n <= 0) return;
  int j = 0;
  btSolverConstraint* row = &rowAt(0);
  while (j < n) {
    const int ia = row->m_solverBodyIdA, ib = row->m_solverBodyIdB;
#if defined(__SSE2__)
    if (ia != ib) {
      Held a = Hold(bodies[ia]), b = Hold(bodies[ib]);
      for (;;) {
        if (take(*row)) Keep(kept, SolveHeld<kUpperLimit>(a, b, *row), row->m_jacDiagABInv);
        if (++j == n) break;
        row = &rowAt(j);
        if (row->m_solverBodyIdA != ia || row->m_solverBodyIdB != ib) break;
      }
      Release(bodies[ia], a);
      Release(bodies[ib], b);
      continue;
    }
#endif
    if (take(*row)) Keep(kept, SolveRow<kUpperLimit>(bodies[ia], bodies[ib], *row), row->m_jacDiagABInv);
    if (++j < n) row = &rowAt(j);
  }
}

}  // namespace

btScalar ReservedSolver::solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                              btPersistentManifold** manifolds, int numManifolds,
                                              btTypedConstraint** constraints, int numConstraints,
                                              const btContactSolverInfo& info, btIDebugDraw* draw) {
  const int others = SOLVER_RANDMIZE_ORDER | SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS;
  if ((info.m_solverMode & others) || m_resolveSingleConstraintRowGeneric != getScalarConstraintRowSolverGeneric() ||
      m_resolveSingleConstraintRowLowerLimit != getScalarConstraintRowSolverLowerLimit())
    return btSequentialImpulseConstraintSolver::solveSingleIteration(
        iteration, bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, draw);
  if (m_tmpSolverBodyPool.size() == 0) return 0;  // no rows either
  // The rows' effective masses stay as the set-up left them over the passes of a solve.
  if (iteration == 0)
    plainRows_ = Plain(m_tmpSolverNonContactConstraintPool) && Plain(m_tmpSolverContactConstraintPool) &&
                 Plain(m_tmpSolverContactFrictionConstraintPool) &&
                 Plain(m_tmpSolverContactRollingFrictionConstraintPool);
  Residual kept;
  kept.threshold = info.m_leastSquaresResidualThreshold;
  kept.plain = plainRows_;
  // Joint rows (a joint may ask for more passes than contacts get).
  SolveRows<true>(
      &m_tmpSolverBodyPool[0], m_tmpSolverNonContactConstraintPool.size(),
      [&](int j) -> btSolverConstraint& {
        return m_tmpSolverNonContactConstraintPool[m_orderNonContactConstraintPool[j]];
      },
      [&](const btSolverConstraint& row) { return iteration < row.m_overrideNumSolverIterations; }, kept);
  if (iteration >= info.m_numIterations) return kept.largest;
  // Joints that solve themselves (none of ours do; each still looks its bodies up, which may add
  // them). Where every joint is of a kind that does not, the bodies are all in already (the set-up
  // looked them up for the joints' rows) and the pass would do nothing.
  for (int j = 0; selfSolving_ && j < numConstraints; ++j) {
    btTypedConstraint* joint = constraints[j];
    if (!joint->isEnabled()) continue;
    const int a = getOrInitSolverBody(joint->getRigidBodyA(), info.m_timeStep);
    const int b = getOrInitSolverBody(joint->getRigidBodyB(), info.m_timeStep);
    joint->solveConstraintObsolete(m_tmpSolverBodyPool[a], m_tmpSolverBodyPool[b], info.m_timeStep);
  }
  btSolverBody* const solverBodies = &m_tmpSolverBodyPool[0];
  // Contacts, then their friction, bounded by what the contact pushes.
  SolveRows<false>(
      solverBodies, m_tmpSolverContactConstraintPool.size(),
      [&](int j) -> btSolverConstraint& { return m_tmpSolverContactConstraintPool[m_orderTmpConstraintPool[j]]; },
      [](const btSolverConstraint&) { return true; }, kept);
  SolveRows<true>(
      solverBodies, m_tmpSolverContactFrictionConstraintPool.size(),
      [&](int j) -> btSolverConstraint& {
        return m_tmpSolverContactFrictionConstraintPool[m_orderFrictionConstraintPool[j]];
      },
      [&](btSolverConstraint& row) {
        const btScalar pushed = m_tmpSolverContactConstraintPool[row.m_frictionIndex].m_appliedImpulse;
        if (!(pushed > btScalar(0))) return false;
        row.m_lowerLimit = -(row.m_friction * pushed);
        row.m_upperLimit = row.m_friction * pushed;
        return true;
      },
      kept);
  SolveRows<true>(
      solverBodies, m_tmpSolverContactRollingFrictionConstraintPool.size(),
      [&](int j) -> btSolverConstraint& { return m_tmpSolverContactRollingFrictionConstraintPool[j]; },
      [&](btSolverConstraint& row) {
        const btScalar pushed = m_tmpSolverContactConstraintPool[row.m_frictionIndex].m_appliedImpulse;
        if (!(pushed > btScalar(0))) return false;
        btScalar most = row.m_friction * pushed;
        if (most > row.m_friction) most = row.m_friction;
        row.m_lowerLimit = -most;
        row.m_upperLimit = most;
        return true;
      },
      kept);
  return kept.largest;
}

}  // namespace engine
