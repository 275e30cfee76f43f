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

#include "engine/physics/PhysicsImpl.h"

namespace engine {

namespace {

bool StoodStill(const btBroadphaseProxy* proxy, int64_t pass) {
  const auto* b = static_cast<const BodyRec*>(static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
  return b && b->mode != BodyMode::Dynamic && b->movedPass < pass;
}

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  const int64_t pass = static_cast<StepDispatcher&>(dispatcher).pass;
  if (pair.m_algorithm && StoodStill(pair.m_pProxy0, pass) && StoodStill(pair.m_pProxy1, pass)) return;
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

bool SameBits(const btVector3& a, const btVector3& b) {
  return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(btScalar)) == 0;
}

bool SamePose(const btTransform& a, const btTransform& b) {
  return SameBits(a.getOrigin(), b.getOrigin()) && SameBits(a.getBasis()[0], b.getBasis()[0]) &&
         SameBits(a.getBasis()[1], b.getBasis()[1]) && SameBits(a.getBasis()[2], b.getBasis()[2]);
}

// The broadphase's stage lists (doubly linked, newest first).
void ListRemove(btDbvtProxy* item, btDbvtProxy*& list) {
  if (item->links[0])
    item->links[0]->links[1] = item->links[1];
  else
    list = item->links[1];
  if (item->links[1]) item->links[1]->links[0] = item->links[0];
}

void ListAppend(btDbvtProxy* item, btDbvtProxy*& list) {
  item->links[0] = nullptr;
  item->links[1] = list;
  if (list) list->links[0] = item;
  list = item;
}

}  // namespace

void StepWorld::updateAabbs() {
  auto* broadphase = static_cast<btDbvtBroadphase*>(getBroadphase());
  for (int i = 0, n = m_collisionObjects.size(); i < n; ++i) {
    btCollisionObject* o = m_collisionObjects[i];
    if (!m_forceUpdateAllAabbs && !o->isActive()) continue;
    auto* b = static_cast<BodyRec*>(o->getUserPointer());
    auto* proxy = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
    if (b && proxy && b->mode != BodyMode::Dynamic && b->boundsProxy == proxy &&
        proxy->stage != btDbvtBroadphase::STAGECOUNT && SameBits(proxy->m_aabbMin, b->boundsMin) &&
        SameBits(proxy->m_aabbMax, b->boundsMax) && SamePose(o->getWorldTransform(), b->boundsPose)) {
#ifndef NDEBUG
      btVector3 mn, mx;
      o->getCollisionShape()->getAabb(o->getWorldTransform(), mn, mx);
      const btVector3 grow(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
      assert(SameBits(mn - grow, proxy->m_aabbMin) && SameBits(mx + grow, proxy->m_aabbMax));
#endif
      ++broadphase->m_updates_call;
      ListRemove(proxy, broadphase->m_stageRoots[proxy->stage]);
      proxy->stage = broadphase->m_stageCurrent;
      ListAppend(proxy, broadphase->m_stageRoots[broadphase->m_stageCurrent]);
      continue;
    }
    updateSingleAabb(o);
    if (b && o->getBroadphaseHandle()) {
      b->boundsProxy = o->getBroadphaseHandle();
      b->boundsPose = o->getWorldTransform();
      b->boundsMin = b->boundsProxy->m_aabbMin;
      b->boundsMax = b->boundsProxy->m_aabbMax;
    }
  }
}

StepDispatcher::StepDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
  setNearCallback(NearCallback);
}

void StepDispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info,
                                               btDispatcher* dispatcher) {
  ++pass;
  btCollisionDispatcher::dispatchAllCollisionPairs(pairs, info, dispatcher);
}

}  // namespace engine
