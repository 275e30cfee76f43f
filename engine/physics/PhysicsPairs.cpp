// The narrow phase of the physics world: Bullet's dispatcher, which works out the contact points
// of every broadphase pair once per collision pass, less the pairs whose points cannot have
// changed since the pass before.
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
#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>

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

}  // namespace

StepDispatcher::StepDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
  setNearCallback(NearCallback);
}

void StepDispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info,
                                               btDispatcher* dispatcher) {
  ++pass;
  btCollisionDispatcher::dispatchAllCollisionPairs(pairs, info, dispatcher);
}

}  // namespace engine
