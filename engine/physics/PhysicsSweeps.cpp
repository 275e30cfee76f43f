// The sweep pass of the physics world: movers Bullet does not sweep itself (kinematic bodies,
// moved static colliders, triggers) are swept from their pose at the step before to the new one,
// unless their way provably reaches nothing (inside their own broadphase volume, or an empty
// stretch of the broadphase tree); each first hit becomes a contact for the contact pass.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsCallbacks.h"
#include "engine/physics/PhysicsImpl.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  const PhysicsWorld::Impl* impl;
  const BodyRec* self;
  const ColliderEntry* me;
  ColliderEntry* hit = nullptr;
  btVector3 point{0, 0, 0};
  btVector3 normal{0, 1, 0};

  SweepCallback(const PhysicsWorld::Impl* i, const BodyRec* s, const ColliderEntry* m) : impl(i), self(s), me(m) {
    m_collisionFilterGroup = static_cast<int>(LayerMask::Bit(s->layer));
    m_collisionFilterMask = static_cast<int>(Physics::CollisionMask(s->layer));
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!(proxy->m_collisionFilterGroup & m_collisionFilterMask) ||
        !(m_collisionFilterGroup & proxy->m_collisionFilterMask))
      return false;
    auto* b = static_cast<BodyRec*>(static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
    return b && BodiesMayTouch(self, b);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    auto* b = static_cast<BodyRec*>(r.m_hitCollisionObject->getUserPointer());
    const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderEntry* e = b ? ColliderAt(b, index) : nullptr;
    if (!e || !e->c || impl->WasTouching(me, e)) return m_closestHitFraction;
    if (r.m_hitFraction < m_closestHitFraction) {
      m_closestHitFraction = r.m_hitFraction;
      hit = e;
      point = r.m_hitPointLocal;
      normal = normalInWorldSpace ? r.m_hitNormalLocal
                                  : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    }
    return r.m_hitFraction;
  }
};

// The angle of the turn between two poses, from the trace of a^T b (1 + 2 cos angle), with a
// milliradian more for rounding near zero, where acos is steep.
float TurnAngle(const btMatrix3x3& a, const btMatrix3x3& b) {
  float trace = 0.0f;
  for (int i = 0; i < 3; ++i) trace += a[i].dot(b[i]);
  return std::acos(std::clamp((trace - 1.0f) * 0.5f, -1.0f, 1.0f)) + 1e-3f;
}

// Bounds of everything a convex shape covers on its way from `from` to `to` as Bullet sweeps it
// (a straight move and a steady turn about the shape's origin): its bounds at the start pose
// (`start`, with no translation), grown by the turn (`disc`: the farthest any of its points lies
// from its origin) and stretched along the move.
void Stretch(const btTransform& from, const btTransform& to, float disc, btVector3& mn, btVector3& mx) {
  const float grow = TurnAngle(from.getBasis(), to.getBasis()) * disc + 1e-4f;
  const btVector3 g(grow, grow, grow);
  btVector3 lo = from.getOrigin(), hi = from.getOrigin();
  lo.setMin(to.getOrigin());
  hi.setMax(to.getOrigin());
  mn += lo - g;
  mx += hi + g;
}

bool SameBits(const btVector3& a, const btVector3& b) {
  return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(btScalar)) == 0;
}

bool SamePose(const btTransform& a, const btTransform& b) {
  return SameBits(a.getOrigin(), b.getOrigin()) && SameBits(a.getBasis()[0], b.getBasis()[0]) &&
         SameBits(a.getBasis()[1], b.getBasis()[1]) && SameBits(a.getBasis()[2], b.getBasis()[2]);
}

bool Contains(const btDbvtAabbMm& v, const btVector3& mn, const btVector3& mx) {
  return v.Mins().x() <= mn.x() && v.Mins().y() <= mn.y() && v.Mins().z() <= mn.z() && v.Maxs().x() >= mx.x() &&
         v.Maxs().y() >= mx.y() && v.Maxs().z() >= mx.z();
}

// Calls f(mn, mx) with the bounds of everything each convex shape of `b` covers on its way from
// `from` to `to` as Bullet sweeps it (the shape's bounds turned as at the start: Bullet's bounds
// of a box or capsule exactly, a little more for other shapes; grown by the turn and stretched
// along the move). f is also told the child shape's index (0 for a single shape). Stops and
// returns false as soon as f does.
template <class F>
bool ForEachSweptBounds(const BodyRec* b, const btTransform& from, const btTransform& to, F&& f) {
  if (b->compound) {
    auto* compound = static_cast<const btCompoundShape*>(b->shape.get());
    for (int c = 0; c < compound->getNumChildShapes(); ++c) {
      const btCollisionShape* child = compound->getChildShape(c);
      if (!child->isConvex()) continue;  // never swept
      const btTransform& local = compound->getChildTransform(c);
      const btTransform fc = from * local;
      btVector3 mn, mx;
      child->getAabb(btTransform(fc.getBasis(), btVector3(0, 0, 0)), mn, mx);
      Stretch(fc, to * local, child->getAngularMotionDisc(), mn, mx);
      if (!f(mn, mx, c)) return false;
    }
    return true;
  }
  const btMatrix3x3& r = from.getBasis();
  const btVector3 center = r * b->localCenter;
  const btVector3 extent(r[0].absolute().dot(b->localHalf), r[1].absolute().dot(b->localHalf),
                         r[2].absolute().dot(b->localHalf));
  btVector3 mn = center - extent, mx = center + extent;
  Stretch(from, to, b->motionDisc, mn, mx);
  return f(mn, mx, 0);
}

// True when the sweep of `b` from `from` to `to` cannot reach any collider because it has no
// broadphase pair and all it can reach lies inside its own broadphase volume. (Bullet keeps a
// pair for every two bodies whose volumes overlap and that pass the pair filter, which is the
// test the sweep applies too; so whatever the sweep could hit would be a pair partner.)
bool InsideOwnVolume(const BodyRec* b, const btTransform& from, const btTransform& to, float moved) {
  if (b->pairs > 0 || !b->proxy) return false;
  // A kinematic body's volume covers its new pose only: a long move never fits in it.
  if (b->mode != BodyMode::Dynamic && moved > 0.5f) return false;
  const btDbvtProxy* proxy = static_cast<const btDbvtProxy*>(b->proxy);
  if (!proxy->leaf) return false;
  const btDbvtAabbMm& own = proxy->leaf->volume;
  return ForEachSweptBounds(b, from, to,
                            [&](const btVector3& mn, const btVector3& mx, int) { return Contains(own, mn, mx); });
}

// InsideOwnVolume for a mover whose own box at its present pose the bounds pass has kept (see
// StepWorld::UpdateBounds), with no swept bounds worked out. Bullet's sweep searches the box of
// the shape at its first pose grown by the move and the turn's arc (angle times motion disc), and
// that box lies within the present one grown by the move and twice the arc; all of it inside the
// body's broadphase volume, with no pair, reaches nothing. (The swept bounds InsideOwnVolume
// works out are a box's: looser for a sphere or a capsule, which this test lets through more
// often.) The angle is bounded from above by pi sin(angle / 2), read off the same trace as
// TurnAngle's, with no arc cosine.
bool NearInsideOwnVolume(const BodyRec* b, const btTransform& from, const btTransform& to, float moved) {
  if (!b->grown || b->compound || !b->shape->isConvex() || b->pairs > 0 || !b->proxy || moved > 0.5f) return false;
  const btDbvtProxy* proxy = static_cast<const btDbvtProxy*>(b->proxy);
  if (!proxy->leaf || b->boundsProxy != b->proxy || !SamePose(to, b->boundsPose)) return false;
  float trace = 0.0f;
  for (int i = 0; i < 3; ++i) trace += from.getBasis()[i].dot(to.getBasis()[i]);
  const float c = std::clamp((trace - 1.0f) * 0.5f, -1.0f, 1.0f);
  const float angle = SIMD_PI * std::sqrt(std::max(0.0f, (1.0f - c) * 0.5f)) + 1e-3f;
  const float reach = moved + 2.0f * angle * b->motionDisc + 1e-3f - gContactBreakingThreshold;
  const btVector3 r(reach, reach, reach);
  return Contains(proxy->leaf->volume, b->shapeMin - r, b->shapeMax + r);
}

#ifndef NDEBUG
// Debug builds check the pair counts the sweep relies on against Bullet's pair cache.
void CheckPairCounts(btCollisionWorld& world, const std::vector<BodyRec*>& bodies) {
  std::unordered_map<const BodyRec*, int> counted;
  btOverlappingPairCache* cache = world.getPairCache();
  const btBroadphasePair* pairs = cache->getOverlappingPairArrayPtr();
  for (int i = 0; i < cache->getNumOverlappingPairs(); ++i)
    for (const btBroadphaseProxy* p : {pairs[i].m_pProxy0, pairs[i].m_pProxy1})
      ++counted[static_cast<const BodyRec*>(static_cast<btCollisionObject*>(p->m_clientObject)->getUserPointer())];
  for (const BodyRec* b : bodies) {
    auto it = counted.find(b);
    assert(b->pairs == (it == counted.end() ? 0 : it->second));
    (void)it;
  }
}
#endif

}  // namespace

bool PhysicsWorld::Impl::NothingIn(const BodyRec* self, const ColliderEntry* me, const btVector3& mn,
                                   const btVector3& mx, std::vector<const btDbvtNode*>* leaves) {
  // The sweep asks the broadphase for every body whose volume meets the swept shape's way (a
  // ray through the volumes grown by the shape's bounds, all inside these bounds) and tests
  // those its filter lets through. No volume in the bounds that the filter passes: no hit.
  // Nor is there one where every collider of every such body was touching `me` at the step
  // before: the sweep passes over those (SweepCallback), and testing them changes nothing (a
  // limb walking on a body it stands on). Given `leaves`, the walk goes on to the end and lists
  // every leaf the filter passes, in the order Bullet's own walk of the broadphase meets them.
  bool nothing = true;
  const btDbvtAabbMm box = btDbvtAabbMm::FromMM(mn, mx);
  const uint32_t group = LayerMask::Bit(self->layer);
  const uint32_t mask = Physics::CollisionMask(self->layer);
  // The stack is the kept list's room, used as an array (the answer does not depend on the order
  // the volumes are visited in).
  if (treeStack.size() < 64) treeStack.resize(std::max<size_t>(treeStack.capacity(), 64));
  for (const btDbvt& tree : broadphase.m_sets) {
    if (!tree.m_root) continue;
    const btDbvtNode** stack = treeStack.data();
    size_t top = 0;
    stack[top++] = tree.m_root;
    while (top > 0) {
      const btDbvtNode* node = stack[--top];
      if (!Intersect(node->volume, box)) continue;
      if (node->isinternal()) {
        if (top + 2 > treeStack.size()) {
          treeStack.resize(treeStack.size() * 2);
          stack = treeStack.data();
        }
        stack[top++] = node->childs[0];
        stack[top++] = node->childs[1];
        continue;
      }
      const auto* proxy = static_cast<const btBroadphaseProxy*>(node->data);
      if (!(static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask) ||
          !(group & static_cast<uint32_t>(proxy->m_collisionFilterMask)))
        continue;
      const auto* other =
          static_cast<const BodyRec*>(static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
      if (!other || !BodiesMayTouch(self, other)) continue;
      if (leaves) leaves->push_back(node);
      if (!nothing) continue;
      // A mover's broadphase volume is grown well past its shape: its own box, where it still
      // stands at the pose that box is for, is the sharper test.
      if (other->grown && other->boundsProxy == proxy && SamePose(other->raw->getWorldTransform(), other->boundsPose) &&
          !Intersect(btDbvtAabbMm::FromMM(other->shapeMin, other->shapeMax), box))
        continue;
      if (!me || !me->c || !AllTouching(me, other)) {
        nothing = false;
        if (!leaves) return false;
      }
    }
  }
  return nothing;
}

bool PhysicsWorld::Impl::SweepLeaves(const btConvexShape* shape, const btTransform& from, const btTransform& to,
                                     btCollisionWorld::ConvexResultCallback& cb,
                                     const std::vector<const btDbvtNode*>& leaves) {
  // Bullet's convexSweepTest: the shape's bounds over its turn, then a walk of the broadphase
  // with a ray from `from` to `to` through every volume grown by those bounds, and each leaf the
  // ray meets tested (in the order met) until a hit at the very start. A leaf the ray meets has
  // every ancestor met too (an ancestor's volume holds its children's, and the ray's test only
  // widens with the volume, rounding included), so the walk meets the listed leaves that pass
  // the ray's test, in the listed order, and no other (the leaves it can reach lie in the swept
  // bounds the list was made from, the premise of NothingIn): the same tests in the same order.
  btVector3 linVel, angVel;
  btTransformUtil::calculateVelocity(from, to, 1.0f, linVel, angVel);
  btTransform turn;
  turn.setIdentity();
  turn.setRotation(from.getRotation());
  btVector3 castMin, castMax;
  shape->calculateTemporalAabb(turn, btVector3(0, 0, 0), angVel, 1.0f, castMin, castMax);
  // The ray as Bullet's sweep sets it up.
  const btVector3 move = to.getOrigin() - from.getOrigin();
  const btVector3 dir = move.fuzzyZero() ? btVector3(0, 0, 0) : move.normalized();
  btVector3 inverse;
  unsigned int signs[3];
  for (int i = 0; i < 3; ++i) {
    inverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
    signs[i] = inverse[i] < btScalar(0);
  }
  const btScalar lambdaMax = dir.dot(move);
  // The ray's test widens with the volume for finite values only: anything else takes Bullet's walk.
  const auto finite = [](const btVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
  };
  if (!finite(inverse) || !finite(castMin) || !finite(castMax) || !finite(from.getOrigin()) ||
      !std::isfinite(lambdaMax))
    return false;
  for (const btDbvtNode* leaf : leaves) {
    const btVector3 bounds[2] = {leaf->volume.Mins() - castMax, leaf->volume.Maxs() - castMin};
    btScalar tmin = 1.0f;
    if (!btRayAabb2(from.getOrigin(), inverse, signs, bounds, tmin, 0.0f, lambdaMax)) continue;
    if (cb.m_closestHitFraction == btScalar(0)) break;  // Bullet tests nothing after a hit at the start
    const auto* o =
        static_cast<const btCollisionObject*>(static_cast<const btBroadphaseProxy*>(leaf->data)->m_clientObject);
    btCollisionWorld::objectQuerySingle(shape, from, to, const_cast<btCollisionObject*>(o), o->getCollisionShape(),
                                        o->getWorldTransform(), cb, 0.0f);
  }
  return true;
}

bool PhysicsWorld::Impl::AllTouching(const ColliderEntry* me, const BodyRec* other) const {
  // Every collider a hit on `other` can name (ColliderAt), gone or touching `me` before.
  for (const ColliderEntry* e : other->colliders)
    if (e->c && !WasTouching(me, e)) return false;
  return true;
}

void PhysicsWorld::Impl::Sweep() {
  swept.clear();
#ifndef NDEBUG
  CheckPairCounts(world, bodies);
#endif
  for (RbRec* r : teleports)
    if (r->main) r->main->teleport = true;
  // Dynamic solid bodies are kept from tunnelling by Bullet's own swept motion (Continuous
  // mode); the sweep here is for what Bullet does not see: kinematic movers, moved static
  // colliders and bodies without contact response (triggers), whose overlaps must not be lost.
  for (size_t i = 0, n = movers.size(); i < n; ++i) {
    // Reading ahead (the records are scattered): the record, its Bullet pose and broadphase entry.
    if (i + 8 < n) {
      __builtin_prefetch(movers[i + 8]);
      __builtin_prefetch(reinterpret_cast<const char*>(movers[i + 8]) + 127);
    }
    if (i + 4 < n) {
      __builtin_prefetch(&movers[i + 4]->raw->getWorldTransform());
      __builtin_prefetch(movers[i + 4]->proxy);
    }
    if (i + 2 < n)
      if (const auto* proxy = static_cast<const btDbvtProxy*>(movers[i + 2]->proxy)) __builtin_prefetch(proxy->leaf);
    BodyRec* b = movers[i];
    if (b->teleport || b->resting) continue;
    const btTransform& now = b->raw->getWorldTransform();
    const float moved = (now.getOrigin() - b->prev.getOrigin()).length();
    if (moved <= b->sweepThreshold && !(b->continuous && moved > 1e-4f)) continue;
    if (NearInsideOwnVolume(b, b->prev, now, moved)) {
#ifndef NDEBUG
      // The bounds Bullet's sweep would search lie in the volume (the swept bounds of
      // InsideOwnVolume are a box's, looser for a sphere or a capsule).
      btVector3 lin, ang, mn, mx;
      btTransformUtil::calculateVelocity(b->prev, now, 1.0f, lin, ang);
      static_cast<const btConvexShape*>(b->shape.get())->calculateTemporalAabb(b->prev, lin, ang, 1.0f, mn, mx);
      assert(Contains(static_cast<const btDbvtProxy*>(b->proxy)->leaf->volume, mn, mx));
#endif
      continue;
    }
    if (InsideOwnVolume(b, b->prev, now, moved)) continue;
    // A single shape's walk lists the leaves its sweep can meet, and the sweep tests those alone
    // (SweepLeaves) instead of walking the broadphase again.
    sweepLeaves.clear();
    std::vector<const btDbvtNode*>* leaves = b->compound ? nullptr : &sweepLeaves;
    if (ForEachSweptBounds(b, b->prev, now, [&](const btVector3& mn, const btVector3& mx, int child) {
          return NothingIn(b, ColliderAt(b, child), mn, mx, leaves);
        }))
      continue;
    auto sweepOne = [&](const btCollisionShape* shape, const btTransform& local, ColliderEntry* e) {
      if (!shape->isConvex() || !e->c) return;
      SweepCallback cb(this, b, e);
      const auto* convex = static_cast<const btConvexShape*>(shape);
      if (!leaves || !SweepLeaves(convex, b->prev * local, now * local, cb, *leaves))
        world.convexSweepTest(convex, b->prev * local, now * local, cb, 0.0f);
#ifndef NDEBUG
      if (leaves) {
        // Debug builds check the listed leaves' sweep against Bullet's own, bit for bit.
        SweepCallback full(this, b, e);
        world.convexSweepTest(convex, b->prev * local, now * local, full, 0.0f);
        assert(full.hit == cb.hit && full.m_closestHitFraction == cb.m_closestHitFraction);
        assert(!full.hit || (SameBits(full.point, cb.point) && SameBits(full.normal, cb.normal)));
        ++sweepChecks;
      }
#endif
      if (!cb.hit) return;
      world.FreshVelocity(b->raw);
      if (cb.hit->body) world.FreshVelocity(cb.hit->body->raw);
      const btVector3 v0 = b->bt->getLinearVelocity();
      const btVector3 v1 = cb.hit->body ? cb.hit->body->bt->getLinearVelocity() : btVector3(0, 0, 0);
      swept.push_back(MakePair(cb.hit, e, cb.point, -cb.normal, v1, v0, cb.m_closestHitFraction));
    };
    if (b->compound) {
      auto* compound = static_cast<btCompoundShape*>(b->shape.get());
      for (int c = 0; c < compound->getNumChildShapes(); ++c)
        sweepOne(compound->getChildShape(c), compound->getChildTransform(c), ColliderAt(b, c));
    } else {
      sweepOne(b->shape.get(), btTransform::getIdentity(), b->colliders[0]);
    }
  }
  // A jump lasts one step, whatever the body is.
  for (RbRec* r : teleports) {
    if (r->main) r->main->teleport = false;
    r->rb->teleportPending_ = false;
    r->teleportListed = false;
  }
  teleports.clear();
}

}  // namespace engine
