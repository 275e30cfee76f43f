// A moved box given to the broadphase, and the broadphase's rays and sweeps (see the header).
#include "engine/physics/BroadphaseBox.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <xmmintrin.h>

#include <LinearMath/btAabbUtil2.h>

namespace engine {

namespace {

// The three lanes of a vector (the fourth is whatever the vector holds there, and is masked off).
inline __m128 Lanes(const btVector3& v) {
  return _mm_load_ps(v.m_floats);
}

// Bullet's Intersect of two volumes (a.mi <= b.mx and a.mx >= b.mi on every axis), four lanes at
// a time: a lane fails where the comparison is not true (NaN too, as in Bullet's).
inline bool Meets(const btDbvtAabbMm& a, __m128 bMin, __m128 bMax) {
  const __m128 apart = _mm_or_ps(_mm_cmpnle_ps(Lanes(a.Mins()), bMax), _mm_cmpnge_ps(Lanes(a.Maxs()), bMin));
  return (_mm_movemask_ps(apart) & 7) == 0;
}

}  // namespace

void BroadphaseBox::Set(btDbvtBroadphase& bp, btDbvtProxy* proxy, const btVector3& mn, const btVector3& mx) {
  ATTRIBUTE_ALIGNED16(btDbvtVolume) box = btDbvtVolume::FromMM(mn, mx);
  bool meet = false;
  if (proxy->stage == btDbvtBroadphase::STAGECOUNT) {  // from the fixed tree into the moving one
    bp.m_sets[1].remove(proxy->leaf);
    proxy->leaf = bp.m_sets[0].insert(box, proxy);
    meet = true;
  } else {
    ++bp.m_updates_call;
    if (Intersect(proxy->leaf->volume, box)) {  // moving: the leaf grows ahead along the way it goes
      const btVector3 delta = mn - proxy->m_aabbMin;
      btVector3 velocity(((proxy->m_aabbMax - proxy->m_aabbMin) / 2) * bp.m_prediction);
      if (delta[0] < 0) velocity[0] = -velocity[0];
      if (delta[1] < 0) velocity[1] = -velocity[1];
      if (delta[2] < 0) velocity[2] = -velocity[2];
      if (bp.m_sets[0].update(proxy->leaf, box, velocity, gDbvtMargin)) {
        ++bp.m_updates_done;
        meet = true;
      }
    } else {  // a jump
      bp.m_sets[0].update(proxy->leaf, box);
      ++bp.m_updates_done;
      meet = true;
    }
  }
  ListRemove(proxy, bp.m_stageRoots[proxy->stage]);
  proxy->m_aabbMin = mn;
  proxy->m_aabbMax = mx;
  proxy->stage = bp.m_stageCurrent;
  ListAppend(proxy, bp.m_stageRoots[bp.m_stageCurrent]);
  if (meet) {
    bp.m_needcleanup = true;
    if (!bp.m_deferedcollide) {
      Meet(bp, bp.m_sets[1], proxy->leaf);
      Meet(bp, bp.m_sets[0], proxy->leaf);
    }
  }
}

void BroadphaseBox::Meet(btDbvtBroadphase& bp, const btDbvt& tree, const btDbvtNode* leaf) {
  // Bullet's search pops the last pair pushed and pushes a node's two children in order, and
  // passes over a pair whose volumes are apart; for one leaf its pairs are (node, leaf), so the
  // nodes it looks into come in the same order from a stack of the nodes that meet the leaf.
  const __m128 boxMin = Lanes(leaf->volume.Mins()), boxMax = Lanes(leaf->volume.Maxs());
  auto meets = [&](const btDbvtNode* n) { return n != leaf && Meets(n->volume, boxMin, boxMax); };
  if (!tree.m_root || !meets(tree.m_root)) return;
  auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
  if (stack_.size() < 64) stack_.resize(64);
  const btDbvtNode** stack = stack_.data();
  size_t room = stack_.size(), depth = 0;
  stack[depth++] = tree.m_root;
  do {
    const btDbvtNode* n = stack[--depth];
    if (n->isinternal()) {
      if (depth + 2 > room) {
        stack_.resize(room * 2);
        stack = stack_.data();
        room = stack_.size();
      }
      if (meets(n->childs[0])) stack[depth++] = n->childs[0];
      if (meets(n->childs[1])) stack[depth++] = n->childs[1];
    } else {
      bp.m_paircache->addOverlappingPair(static_cast<btBroadphaseProxy*>(n->data), proxy);
      ++bp.m_newpairs;
    }
  } while (depth);
}

// ---------------------------------------------------------------------------------------------
// Rays and sweeps (StepBroadphase).

struct StepBroadphase::Ray {
  btVector3 from, inverse, aabbMin, aabbMax;
  unsigned int signs[3];
  btScalar lambdaMax;
  btVector3 reachMin, reachMax;  // no node outside these can pass the slab test
  bool startInside;              // a node whose grown volume holds `from` passes it
};

namespace {

bool Finite(const btVector3& v) {
  return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

}  // namespace

void StepBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& callback,
                             const btVector3& aabbMin, const btVector3& aabbMax) {
  // The slab test takes the ray as the callback holds it: its start, the inverse of its
  // direction per axis (with the sign of each) and its length along that direction.
  Ray ray;
  ray.from = rayFrom;
  ray.inverse = callback.m_rayDirectionInverse;
  ray.aabbMin = aabbMin;
  ray.aabbMax = aabbMax;
  ray.lambdaMax = callback.m_lambda_max;
  bool plain =
      Finite(rayFrom) && Finite(ray.inverse) && Finite(aabbMin) && Finite(aabbMax) && std::isfinite(ray.lambdaMax);
  for (int k = 0; k < 3 && plain; ++k) {
    ray.signs[k] = callback.m_signs[k];
    plain = ray.inverse[k] != 0 && ray.signs[k] == (ray.inverse[k] < 0 ? 1u : 0u);
  }
  if (!plain) {  // a ray the bounds below were not worked out for: Bullet's own walk
    btDbvtBroadphase::rayTest(rayFrom, rayTo, callback, aabbMin, aabbMax);
    return;
  }
  ray.startInside = ray.lambdaMax > 0;
  for (int k = 0; k < 3; ++k) ray.startInside = ray.startInside && std::fabs(ray.inverse[k]) >= 1;
  // The slab test passes a node only where, on every axis, the ray enters its grown volume
  // before lambdaMax and leaves it after 0: the grown volume then meets the box from `from` to
  // the ray's end on that axis (from + lambdaMax / inverse). With room of 1e-5 of the sizes
  // (rounding is some 1e-7 of them), a node whose volume misses that box grown by the shape's
  // box fails the test.
  for (int k = 0; k < 3; ++k) {
    const btScalar f = rayFrom[k];
    const btScalar end = f + ray.lambdaMax / ray.inverse[k];
    const btScalar room = btScalar(1e-5) * (std::fabs(f) + std::fabs(end)) + btScalar(1e-6);
    const btScalar lo = std::min(f, end) - room, hi = std::max(f, end) + room;
    const btScalar grow =
        btScalar(1e-5) * (std::fabs(aabbMin[k]) + std::fabs(aabbMax[k]) + std::fabs(lo) + std::fabs(hi)) +
        btScalar(1e-6);
    ray.reachMin[k] = lo + aabbMin[k] - grow;
    ray.reachMax[k] = hi + aabbMax[k] + grow;
  }
#ifndef NDEBUG
  // Bullet's own walk, to check ours hands the callback the same leaves in the same order.
  struct Recorder : btBroadphaseRayCallback {
    std::vector<const btBroadphaseProxy*> seen;
    bool process(const btBroadphaseProxy* proxy) override {
      seen.push_back(proxy);
      return true;
    }
  } bullets;
  bullets.m_rayDirectionInverse = callback.m_rayDirectionInverse;
  for (int k = 0; k < 3; ++k) bullets.m_signs[k] = callback.m_signs[k];
  bullets.m_lambda_max = callback.m_lambda_max;
  btDbvtBroadphase::rayTest(rayFrom, rayTo, bullets, aabbMin, aabbMax);
  struct Checker : btBroadphaseRayCallback {
    btBroadphaseRayCallback* inner;
    const std::vector<const btBroadphaseProxy*>* expected;
    size_t at = 0;
    bool process(const btBroadphaseProxy* proxy) override {
      assert(at < expected->size() && (*expected)[at] == proxy);
      ++at;
      return inner->process(proxy);
    }
  } checker;
  checker.inner = &callback;
  checker.expected = &bullets.seen;
  Walk(m_sets[0].m_root, ray, checker);
  Walk(m_sets[1].m_root, ray, checker);
  assert(checker.at == bullets.seen.size());
#else
  Walk(m_sets[0].m_root, ray, callback);
  Walk(m_sets[1].m_root, ray, callback);
#endif
}

void StepBroadphase::Walk(const btDbvtNode* root, const Ray& ray, btBroadphaseRayCallback& callback) {
  if (!root) return;
  if (stack_.size() < 128) stack_.resize(128);
  const btDbvtNode** stack = stack_.data();
  size_t room = stack_.size(), depth = 0;
  const __m128 reachMin = Lanes(ray.reachMin), reachMax = Lanes(ray.reachMax);
  const __m128 from = Lanes(ray.from), aabbMin = Lanes(ray.aabbMin), aabbMax = Lanes(ray.aabbMax);
  const int inside = ray.startInside ? 7 : 8;  // no three lanes give 8
  stack[depth++] = root;
  do {
    const btDbvtNode* node = stack[--depth];
    const __m128 mn = Lanes(node->volume.Mins()), mx = Lanes(node->volume.Maxs());
    // Off the box (a lane below its least or above its most; a NaN passes on to the slab test).
    if (_mm_movemask_ps(_mm_or_ps(_mm_cmplt_ps(mx, reachMin), _mm_cmpgt_ps(mn, reachMax))) & 7) continue;
    // The node grown by the shape's box, as Bullet's walk works it out (lane by lane, the same
    // subtraction). A ray that starts inside it passes the slab test: on every axis it enters it
    // before 0 and leaves it after (a difference of two floats has their order's sign, and an
    // inverse of size 1 or more keeps the product from rounding to 0).
    const __m128 lo = _mm_sub_ps(mn, aabbMax), hi = _mm_sub_ps(mx, aabbMin);
    if ((_mm_movemask_ps(_mm_and_ps(_mm_cmplt_ps(lo, from), _mm_cmplt_ps(from, hi))) & 7) != inside) {
      btVector3 bounds[2];
      _mm_store_ps(bounds[0].m_floats, lo);
      _mm_store_ps(bounds[1].m_floats, hi);
      btScalar tmin = 1;
      if (!btRayAabb2(ray.from, ray.inverse, ray.signs, bounds, tmin, 0, ray.lambdaMax)) continue;
    }
    if (node->isinternal()) {
      if (depth + 2 > room) {
        stack_.resize(room * 2);
        stack = stack_.data();
        room = stack_.size();
      }
      stack[depth++] = node->childs[0];
      stack[depth++] = node->childs[1];
    } else {
      callback.process(static_cast<const btBroadphaseProxy*>(node->data));
    }
  } while (depth);
}

}  // namespace engine
