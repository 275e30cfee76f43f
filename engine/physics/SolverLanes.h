#pragma once
// Small pieces shared by our solver passes (SolverRows.cpp, SolverJoints.cpp): a vector's three
// floats in four lanes, and a row's clamp of its summed impulse to its limits, both doing
// exactly the float operations Bullet's own row update does.
#include <BulletDynamics/ConstraintSolver/btSolverConstraint.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::lanes {

#if defined(__SSE2__)
// x, y, z into the low three lanes (the fourth is whatever follows; it is never stored).
inline __m128 Load(const btVector3& v) {
  return _mm_loadu_ps(v.m_floats);
}
// The low three lanes back into x, y, z; the vector's fourth float is left alone.
inline void Store(btVector3& v, __m128 x) {
  _mm_storel_pi(reinterpret_cast<__m64*>(v.m_floats), x);
  _mm_store_ss(v.m_floats + 2, _mm_movehl_ps(x, x));
}
#endif

// The row's applied impulse becomes `sum` clamped to its limits (contacts: lower only); `delta`
// becomes the change actually applied.
template <bool kUpperLimit>
inline void Clamp(const btSolverConstraint& c, btScalar sum, btScalar& delta) {
  if (sum < c.m_lowerLimit) {
    delta = c.m_lowerLimit - c.m_appliedImpulse;
    c.m_appliedImpulse = c.m_lowerLimit;
  } else if (kUpperLimit && sum > c.m_upperLimit) {
    delta = c.m_upperLimit - c.m_appliedImpulse;
    c.m_appliedImpulse = c.m_upperLimit;
  } else {
    c.m_appliedImpulse = sum;
  }
}

}  // namespace engine::lanes
