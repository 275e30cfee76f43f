// The collision pass of the physics world, as Bullet runs it, less the work whose outcome is
// known: the bounds of bodies that stand still, and the contact points of pairs that do.
//
// Bounds: before each pass Bullet works out the box of every awake body and gives it to the
// broadphase. For a body that is not dynamic and stands in the pose its box was last worked out
// for, with that box still held by its proxy, the box comes out the same, the broadphase tree
// (whose volume for it already holds that box) is left as it is, and all the broadphase does is
// count the call and move the proxy into the current stage list (a proxy left out of two passes
// moves to the tree of fixed volumes). That is what is done for such a body here, in Bullet's
// order; every other awake body takes Bullet's own way. A proxy in the fixed tree goes Bullet's
// way too (it moves back into the moving one).
//
// Grown boxes: a kinematic body (a walking enemy's limb, a moved collider) is given a box
// larger than its own (kMoverMargin on every side, stretched ahead along its last move), and a
// new one only when its own box leaves that: until then it takes the short way above, as if it
// stood still. Bullet re-inserts a body in its tree and searches both trees for new pairs each
// time the box it is given leaves the tree's volume for it, which for a limb handed its own box
// was nearly every step. Pairs form earlier and last longer (the narrow phase, which works out
// the contact points, stays exact; the order pairs are made in changes). The sweep's test for an
// empty way reads the body's own box (shapeMin, shapeMax) in place of its grown volume.
//
// Contact points: Bullet's dispatcher works out the points of every broadphase pair once per
// collision pass, less the pairs whose points cannot have changed since the pass before.
//
// A pair's points are a function of its two bodies' poses and shapes and of the points it held
// (refreshed from the same poses, then the new closest point put in the place of the nearest old
// one). Worked out again from the same poses, they come out the same: the second pass over a pair
// that stands still leaves its manifold as the first left it (only the points' ages grow, which
// nothing reads). So a pair is passed over when
//   - it has been through a pass already (its algorithm exists: made, and run, in a pass),
//   - neither body is dynamic (the solver never writes into its points, and no step moves them),
//   - neither body was placed since the pass before (movedPass: the pass that first sees a pose);
//     a body placed is awake in the pass that follows, so that pass works its pairs out.
// A body rebuilt, resized, re-added or switched between modes has its pairs made afresh.
#include <cassert>
#include <cstring>

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <LinearMath/btAabbUtil2.h>

#include "engine/physics/BroadphaseBox.h"
#include "engine/physics/PhysicsImpl.h"
#include "engine/physics/ShapeBounds.h"

namespace engine {

namespace {

bool SamePose(const btTransform& a, const btTransform& b);

bool StoodStill(const btBroadphaseProxy* proxy, int64_t pass) {
  const auto* b = static_cast<const BodyRec*>(static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
  return b && b->mode != BodyMode::Dynamic && b->movedPass < pass;
}

// The box a body's shape covers as the last bounds pass saw it (grown by the contact threshold):
// a mover's own box, which its broadphase volume holds with room to spare, or the proxy's.
void OwnBox(const btBroadphaseProxy* proxy, btVector3& mn, btVector3& mx) {
  const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  const auto* b = static_cast<const BodyRec*>(o->getUserPointer());
  if (b && b->grown && b->boundsProxy == proxy && SamePose(o->getWorldTransform(), b->boundsPose)) {
    mn = b->shapeMin;
    mx = b->shapeMax;
    return;
  }
  mn = proxy->m_aabbMin;
  mx = proxy->m_aabbMax;
}

bool OwnBoxesApart(const btBroadphasePair& pair) {
  btVector3 mn0, mx0, mn1, mx1;
  OwnBox(pair.m_pProxy0, mn0, mx0);
  OwnBox(pair.m_pProxy1, mn1, mx1);
  return !TestAabbAgainstAabb2(mn0, mx0, mn1, mx1);
}

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  // Two bodies asleep (most pairs of a busy level: limbs lying on the ground) are passed over,
  // as Bullet's own test (needsCollision) would, before anything else of theirs is read.
  if (!static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject)->isActive() &&
      !static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject)->isActive())
    return;
  const int64_t pass = static_cast<StepDispatcher&>(dispatcher).pass;
  if (pair.m_algorithm && StoodStill(pair.m_pProxy0, pass) && StoodStill(pair.m_pProxy1, pass)) return;
  // A pair whose volumes meet but whose shapes are still apart by more than the contact
  // threshold has no contact to find: its algorithm (and manifold) waits until they come near.
  if (!pair.m_algorithm && OwnBoxesApart(pair)) return;
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

bool SameBits(const btVector3& a, const btVector3& b) {
  return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(btScalar)) == 0;
}

bool SamePose(const btTransform& a, const btTransform& b) {
  return SameBits(a.getOrigin(), b.getOrigin()) && SameBits(a.getBasis()[0], b.getBasis()[0]) &&
         SameBits(a.getBasis()[1], b.getBasis()[1]) && SameBits(a.getBasis()[2], b.getBasis()[2]);
}

// A mover's broadphase box: its own box grown by kMoverMargin on every side and stretched ahead
// along its last step's move, kMoverAhead steps of it (at most kMoverReach). A walking limb
// (1.5 m/s, some 3 cm a step, swinging) stays inside it for ten steps and more.
constexpr btScalar kMoverMargin = 0.2f;
constexpr btScalar kMoverAhead = 10.0f;
constexpr btScalar kMoverReach = 0.5f;

bool Inside(const btVector3& mn, const btVector3& mx, const btVector3& outerMin, const btVector3& outerMax) {
  return outerMin.x() <= mn.x() && outerMin.y() <= mn.y() && outerMin.z() <= mn.z() && outerMax.x() >= mx.x() &&
         outerMax.y() >= mx.y() && outerMax.z() >= mx.z();
}

// The stage-list step of a broadphase update that leaves the tree as it is.
void Touch(btDbvtBroadphase* broadphase, btDbvtProxy* proxy) {
  ++broadphase->m_updates_call;
  ListRemove(proxy, broadphase->m_stageRoots[proxy->stage]);
  proxy->stage = broadphase->m_stageCurrent;
  ListAppend(proxy, broadphase->m_stageRoots[broadphase->m_stageCurrent]);
}

}  // namespace

void StepWorld::updateAabbs() {
  // Most bodies of a level sleep: the walk over them reads each one's state and nothing else
  // (the body list and the flag are read once; a body's bounds leave both as they are).
  const int n = m_collisionObjects.size();
  if (n == 0) return;
  btCollisionObject* const* objects = &m_collisionObjects[0];
  const bool all = m_forceUpdateAllAabbs;
  for (int i = 0; i < n; ++i) {
    btCollisionObject* o = objects[i];
    if (all || o->isActive()) UpdateBounds(o);
  }
}

void StepWorld::UpdateBounds(btCollisionObject* o) {
  auto* b = static_cast<BodyRec*>(o->getUserPointer());
  auto* proxy = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
  if (!b || !proxy) {
    updateSingleAabb(o);
    return;
  }
  auto* broadphase = static_cast<btDbvtBroadphase*>(getBroadphase());
  if (b->mode == BodyMode::Dynamic) {
    DynamicBounds(o, broadphase, proxy);
    b->grown = false;
    return;
  }
  // The proxy holds the box handed to it last, and that box is still good for this pose.
  const bool held = b->boundsProxy == proxy && proxy->stage != btDbvtBroadphase::STAGECOUNT &&
                    SameBits(proxy->m_aabbMin, b->boundsMin) && SameBits(proxy->m_aabbMax, b->boundsMax);
  if (held && SamePose(o->getWorldTransform(), b->boundsPose)) {
#ifndef NDEBUG
    btVector3 mn, mx;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), mn, mx);
    const btVector3 t(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    assert(b->mode == BodyMode::Static ? SameBits(mn - t, proxy->m_aabbMin) && SameBits(mx + t, proxy->m_aabbMax)
                                       : Inside(mn - t, mx + t, proxy->m_aabbMin, proxy->m_aabbMax));
#endif
    Touch(broadphase, proxy);
    return;
  }
  if (b->mode == BodyMode::Static) {
    updateSingleAabb(o);  // Bullet's own way: a static body's box is its shape's
    b->grown = false;
  } else {
    // Bullet's box (the shape's, grown by the contact threshold), then the grown one.
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    btVector3 mn, mx;
    ShapeBox(o->getCollisionShape(), o->getWorldTransform(), mn, mx);
    mn -= threshold;
    mx += threshold;
    b->shapeMin = mn;
    b->shapeMax = mx;
    b->grown = true;
    if (held && Inside(mn, mx, b->boundsMin, b->boundsMax)) {
      // Still inside the grown box it was given: the broadphase has nothing to learn.
      Touch(broadphase, proxy);
      b->boundsPose = o->getWorldTransform();
      return;
    }
    const btVector3 grow(kMoverMargin, kMoverMargin, kMoverMargin);
    btVector3 lo = mn - grow, hi = mx + grow;
    if (b->prevStep > 0) {  // it has a last move (a body not yet moved keeps Bullet's first pose as `prev`)
      btVector3 ahead = (o->getWorldTransform().getOrigin() - b->prev.getOrigin()) * kMoverAhead;
      const btScalar reach = ahead.length();
      if (reach > kMoverReach) ahead *= kMoverReach / reach;
      for (int k = 0; k < 3; ++k) (ahead[k] > 0 ? hi[k] : lo[k]) += ahead[k];
    }
    boxes_.Set(*broadphase, proxy, lo, hi);
  }
  b->boundsProxy = proxy;
  b->boundsPose = o->getWorldTransform();
  b->boundsMin = proxy->m_aabbMin;
  b->boundsMax = proxy->m_aabbMax;
}

void StepWorld::DynamicBounds(btCollisionObject* o, btDbvtBroadphase* broadphase, btDbvtProxy* proxy) {
  // btCollisionWorld::updateSingleAabb: the box over the body's pose and the one it is
  // predicted to take (both grown by the contact threshold), given to the broadphase directly.
  const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  const btCollisionShape* shape = o->getCollisionShape();
  btVector3 mn, mx;
  ShapeBox(shape, o->getWorldTransform(), mn, mx);
  mn -= threshold;
  mx += threshold;
  if (getDispatchInfo().m_useContinuous && o->getInternalType() == btCollisionObject::CO_RIGID_BODY &&
      !o->isStaticOrKinematicObject()) {
    btVector3 mn2, mx2;
    ShapeBox(shape, o->getInterpolationWorldTransform(), mn2, mx2);
    mn2 -= threshold;
    mx2 += threshold;
    mn.setMin(mn2);
    mx.setMax(mx2);
  }
#ifndef NDEBUG
  // Bullet's own, to check the box is its (the tests run this build).
  (void)broadphase;
  updateSingleAabb(o);
  assert(o->getActivationState() == DISABLE_SIMULATION ||
         (SameBits(mn, proxy->m_aabbMin) && SameBits(mx, proxy->m_aabbMax)));
#else
  if (!o->isStaticObject() && !((mx - mn).length2() < btScalar(1e12))) {
    updateSingleAabb(o);  // a body flung out of any sane range: Bullet takes it out of the step
    return;
  }
  boxes_.Set(*broadphase, proxy, mn, mx);
#endif
}

StepDispatcher::StepDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
  setNearCallback(NearCallback);
}

void StepDispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info,
                                               btDispatcher* dispatcher) {
  ++pass;
  // Bullet's pass over the pair cache's array (btHashedOverlappingPairCache::
  // processAllOverlappingPairs with the dispatcher's callback, which keeps every pair), in its
  // order, calling the near callback directly instead of through two virtual hops.
  assert(dynamic_cast<btHashedOverlappingPairCache*>(pairs) && !info.m_deterministicOverlappingPairs);
  assert(getNearCallback() == NearCallback);
  (void)dispatcher;
  btBroadphasePairArray& array = pairs->getOverlappingPairArray();
  for (int i = 0; i < array.size(); ++i) NearCallback(array[i], *this, info);
}

}  // namespace engine
