// Capsule-box contacts in closed form (see the header).
#include "engine/physics/CapsuleBoxAlgorithm.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace engine {

btScalar BoxSignedDistance(const btVector3& half, const btVector3& p, btVector3& onBox, btVector3& normal) {
  const btVector3 q(std::fabs(p.x()) - half.x(), std::fabs(p.y()) - half.y(), std::fabs(p.z()) - half.z());
  if (q.x() > 0 || q.y() > 0 || q.z() > 0) {
    onBox = btVector3(std::clamp(p.x(), -half.x(), half.x()), std::clamp(p.y(), -half.y(), half.y()),
                      std::clamp(p.z(), -half.z(), half.z()));
    const btVector3 d = p - onBox;
    const btScalar len = d.length();
    normal = d / len;
    return len;
  }
  // Inside: out through the nearest face.
  int k = 0;
  if (q.y() > q[k]) k = 1;
  if (q.z() > q[k]) k = 2;
  normal = btVector3(0, 0, 0);
  normal[k] = p[k] < 0 ? -1 : 1;
  onBox = p;
  onBox[k] = normal[k] * half[k];
  return q[k];
}

namespace {

// BoxSignedDistance's distance alone, to the same bits (the same operations on it).
btScalar BoxDistance(const btVector3& half, const btVector3& p) {
  const btVector3 q(std::fabs(p.x()) - half.x(), std::fabs(p.y()) - half.y(), std::fabs(p.z()) - half.z());
  if (q.x() > 0 || q.y() > 0 || q.z() > 0) {
    const btVector3 onBox(std::clamp(p.x(), -half.x(), half.x()), std::clamp(p.y(), -half.y(), half.y()),
                          std::clamp(p.z(), -half.z(), half.z()));
    return (p - onBox).length();
  }
  return std::max(q.x(), std::max(q.y(), q.z()));
}

}  // namespace

// True when no point of the segment a-b can come nearer the box than `nearest`. The box's
// signed distance at a point is never less than the point's reach past a face's plane
// (|p[k]| - half[k]), and on an axis the segment does not cross, every point reaches at least
// as far as the nearer end. The bound keeps room for the rounding of the points the search
// would look at (a few units in the last place of the largest coordinate, some 4e-7 of it; the
// room is ten times that: 0.5 mm 120 m from a ground's middle).
bool NoneNearer(const btVector3& half, const btVector3& a, const btVector3& b, btScalar nearest) {
  btScalar bound = -BT_LARGE_FLOAT, size = 0;
  for (int k = 0; k < 3; ++k) {
    size = std::max(size, std::max(half[k], std::max(std::fabs(a[k]), std::fabs(b[k]))));
    if ((a[k] < 0) != (b[k] < 0)) continue;
    bound = std::max(bound, std::min(std::fabs(a[k]), std::fabs(b[k])) - half[k]);
  }
  return bound - (size * btScalar(4e-6) + btScalar(1e-6)) >= nearest;
}

CapsuleBoxAlgorithm::CapsuleBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                                         const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                         bool swapped)
    : btActivatingCollisionAlgorithm(ci, body0, body1), swapped_(swapped) {
  const btCollisionObjectWrapper* capsule = swapped ? body1 : body0;
  const btCollisionObjectWrapper* box = swapped ? body0 : body1;
  if (m_dispatcher->needsCollision(capsule->getCollisionObject(), box->getCollisionObject())) {
    manifold_ = m_dispatcher->getNewManifold(capsule->getCollisionObject(), box->getCollisionObject());
    ownManifold_ = true;
  }
}

CapsuleBoxAlgorithm::~CapsuleBoxAlgorithm() {
  if (ownManifold_ && manifold_) m_dispatcher->releaseManifold(manifold_);
}

void CapsuleBoxAlgorithm::processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                           const btDispatcherInfo&, btManifoldResult* result) {
  if (!manifold_) return;
  const btCollisionObjectWrapper* capsuleWrap = swapped_ ? body1 : body0;
  const btCollisionObjectWrapper* boxWrap = swapped_ ? body0 : body1;
  const auto* capsule = static_cast<const btCapsuleShape*>(capsuleWrap->getCollisionShape());
  const auto* box = static_cast<const btBoxShape*>(boxWrap->getCollisionShape());
  const btTransform& bt = boxWrap->getWorldTransform();
  const btTransform& ct = capsuleWrap->getWorldTransform();
  const btVector3 half = box->getHalfExtentsWithMargin();
  const btScalar radius = capsule->getRadius();
  btVector3 axis(0, 0, 0);
  axis[capsule->getUpAxis()] = capsule->getHalfHeight();
  // The segment in the box's frame.
  const btTransform toBox = bt.inverseTimes(ct);
  const btVector3 a = toBox(-axis);
  const btVector3 b = toBox(axis);
  const btScalar reach = manifold_->getContactBreakingThreshold() + radius;

  result->setPersistentManifold(manifold_);
  btVector3 onBox, normal;
  auto report = [&](btScalar distance) {
    if (distance - radius > manifold_->getContactBreakingThreshold()) return;
    result->addContactPoint(bt.getBasis() * normal, bt(onBox), distance - radius);
  };
  const btScalar da = BoxSignedDistance(half, a, onBox, normal);
  report(da);
  const btScalar db = BoxSignedDistance(half, b, onBox, normal);
  report(db);
  // The closest point between the ends, where the segment passes an edge or a corner: the
  // distance is convex along it, a golden-section search finds its least.
  // A point between them is reported only if it is 1 mm nearer than both ends: a limb lying
  // along a face is not searched.
  if (std::min(da, db) < reach + (b - a).length() && !NoneNearer(half, a, b, std::min(da, db) - btScalar(1e-3))) {
    constexpr btScalar kInv = btScalar(0.6180339887);
    btScalar lo = 0, hi = 1;
    btScalar x1 = hi - kInv * (hi - lo), x2 = lo + kInv * (hi - lo);
    btScalar f1 = BoxDistance(half, a.lerp(b, x1));
    btScalar f2 = BoxDistance(half, a.lerp(b, x2));
    for (int i = 0; i < 18; ++i) {
      if (f1 < f2) {
        hi = x2, x2 = x1, f2 = f1;
        x1 = hi - kInv * (hi - lo);
        f1 = BoxDistance(half, a.lerp(b, x1));
      } else {
        lo = x1, x1 = x2, f1 = f2;
        x2 = lo + kInv * (hi - lo);
        f2 = BoxDistance(half, a.lerp(b, x2));
      }
    }
    const btScalar t = (lo + hi) * btScalar(0.5);
    if (t > btScalar(0.02) && t < btScalar(0.98)) {
      const btVector3 p = a.lerp(b, t);
      const btScalar d = BoxSignedDistance(half, p, onBox, normal);
      if (d < std::min(da, db) - btScalar(1e-3)) report(d);
    }
  }
  if (ownManifold_ && manifold_->getNumContacts()) result->refreshContactPoints();
}

btCollisionAlgorithm* CapsuleBoxAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
  void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleBoxAlgorithm));
  return new (mem) CapsuleBoxAlgorithm(ci, body0, body1, m_swapped);
}

void RegisterCapsuleBox(btCollisionDispatcher& dispatcher) {
  static CapsuleBoxAlgorithm::CreateFunc capsuleFirst;
  static CapsuleBoxAlgorithm::CreateFunc boxFirst;
  boxFirst.m_swapped = true;
  dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &capsuleFirst);
  dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &boxFirst);
}

}  // namespace engine
