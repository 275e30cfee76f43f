/*
 * Implements the static Physics interface and the query half of PhysicsWorld. The static calls
 * forward to the world of the current scene, while gravity and the layer matrix live in one
 * settings object shared by the whole process. A query brings the world up to date with the
 * transforms, runs a Bullet test with a collector callback, and converts what was collected into
 * engine results. Collectors filter twice: by body before the exact test, then by collider once a
 * hit is known.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <array>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsImpl.h"

namespace engine {

namespace {

// The matrix starts with all layers meeting. The revision grows with each change made through the
// setters, so a reader can tell that settings changed by comparing numbers.
struct Settings {
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  std::array<uint32_t, 32> matrix;  // bit b of row a: layers a and b meet
  uint32_t revision = 1;
  Settings() { matrix.fill(0xFFFFFFFFu); }
};

Settings& S() {
  static Settings s;
  return s;
}

// Null when there is no current scene; the static calls then do nothing, or return false or an
// empty list.
PhysicsWorld* CurrentWorld() {
  Scene* s = Scene::Current();
  return s ? &s->System<PhysicsWorld>() : nullptr;
}

bool QueryAccepts(const btBroadphaseProxy* proxy, uint32_t mask) {
  auto* b = static_cast<BodyRec*>(static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
  // The mask is tested against the body's one layer, before any exact shape test. Objects without
  // a body record are skipped.
  if (!b || !LayerMask::Contains(mask, b->layer)) return false;
  return Physics::queriesHitTriggers || !b->trigger;
}

ColliderEntry* HitEntry(const btCollisionObject* obj, const btCollisionWorld::LocalShapeInfo* info) {
  auto* b = static_cast<BodyRec*>(obj->getUserPointer());
  if (!b) return nullptr;
  // For a compound shape Bullet reports the child's index in m_triangleIndex, which tells which
  // collider of the body was hit. Without shape info, -1 is passed.
  ColliderEntry* e = ColliderAt(b, info ? info->m_triangleIndex : -1);
  if (!e || !e->c) return nullptr;
  if (!Physics::queriesHitTriggers && e->trigger) return nullptr;
  return e;
}

struct RayHit {
  ColliderEntry* e;
  float fraction;
  btVector3 normal;
};

// A ray test never calls back into a query, so one scratch list per thread serves them all (with
// room for a crowd from the start: a query in a fight makes no trip to the heap).
std::vector<RayHit>& RayScratch() {
  static thread_local std::vector<RayHit> scratch;
  if (scratch.capacity() == 0) scratch.reserve(256);
  // Each call empties the list but keeps its memory. A second call on the same thread therefore
  // wipes the hits of a collector still in use.
  scratch.clear();
  return scratch;
}

// Collects ray hits in one of two modes: with all set, each accepted hit is kept in the order
// Bullet finds them; otherwise the list holds at most the closest one.
struct RayCollector : btCollisionWorld::RayResultCallback {
  uint32_t mask;
  bool all;
  using Hit = RayHit;
  std::vector<Hit>& hits;
  RayCollector(uint32_t m, bool a) : mask(m), all(a), hits(RayScratch()) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return QueryAccepts(proxy, mask); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    ColliderEntry* e = HitEntry(r.m_collisionObject, r.m_localShapeInfo);
    // Returning the unchanged fraction leaves the ray at its present length, so a rejected
    // collider does not hide what lies behind it.
    if (!e) return m_closestHitFraction;
    // Some shapes report the normal in the object's own frame; the body's rotation takes it to
    // world space.
    const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                           : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (all) {
      hits.push_back({e, r.m_hitFraction, n});
      m_collisionObject = r.m_collisionObject;
      return m_closestHitFraction;  // keep looking
    }
    if (r.m_hitFraction <= m_closestHitFraction) {
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      // Replaces the earlier hit, so the list never grows past one. The fraction returned below
      // shortens the ray, and Bullet can then skip anything farther away.
      hits.assign(1, {e, r.m_hitFraction, n});
    }
    return r.m_hitFraction;
  }
};

// A contact test never calls back into a query either: one scratch list per thread, with room for
// a blast's crowd.
std::vector<ColliderEntry*>& OverlapScratch() {
  static thread_local std::vector<ColliderEntry*> scratch;
  if (scratch.capacity() == 0) scratch.reserve(256);
  return scratch;
}

struct OverlapCollector : btCollisionWorld::ContactResultCallback {
  uint32_t mask;
  const btCollisionObject* query;
  std::vector<ColliderEntry*>& found;  // the thread's scratch list, kept from query to query
  OverlapCollector(uint32_t m, const btCollisionObject* q, std::vector<ColliderEntry*>& f)
      : mask(m), query(q), found(f) {
    found.clear();
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override { return QueryAccepts(proxy, mask); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet also reports pairs that are close but still apart; a positive distance means there is
    // no touch yet.
    if (cp.getDistance() > 0.0f) return 0;
    // Bullet may pass the query sphere as either object of the pair, so the other side, and the
    // child index that goes with it, is picked by comparing pointers.
    const bool firstIsQuery = w0->getCollisionObject() == query;
    const btCollisionObject* other = firstIsQuery ? w1->getCollisionObject() : w0->getCollisionObject();
    auto* b = static_cast<BodyRec*>(other->getUserPointer());
    if (!b) return 0;
    ColliderEntry* e = ColliderAt(b, firstIsQuery ? index1 : index0);
    // This runs once per contact point, so a collider touched at several points is added several
    // times. OverlapSphere removes the repeats.
    if (e && e->c && (Physics::queriesHitTriggers || !e->trigger)) found.push_back(e);
    return 0;
  }
};

// Keeps the nearest hit of a swept sphere; hit stays null when nothing was accepted.
struct SphereSweep : btCollisionWorld::ConvexResultCallback {
  uint32_t mask;
  ColliderEntry* hit = nullptr;
  btVector3 point{0, 0, 0}, normal{0, 1, 0};
  explicit SphereSweep(uint32_t m) : mask(m) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return QueryAccepts(proxy, mask); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    ColliderEntry* e = HitEntry(r.m_hitCollisionObject, r.m_localShapeInfo);
    // A rejected or farther hit returns the present fraction, so the sweep goes on at the same
    // length.
    if (!e || r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    hit = e;
    point = r.m_hitPointLocal;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

}  // namespace

Rigidbody* RaycastHit::rigidbody() const {
  return collider ? collider->attachedRigidbody() : nullptr;
}
Transform* RaycastHit::transform() const {
  return collider ? &collider->transform() : nullptr;
}

glm::vec3 Physics::gravity() {
  return S().gravity;
}
void Physics::SetGravity(const glm::vec3& g) {
  S().gravity = g;
  ++S().revision;
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  auto& m = S().matrix;
  if (ignore) {
    // Both rows are changed to keep the matrix symmetric, so the answer for (a, b) is the same as
    // for (b, a). Ignoring 10 and 13 clears bit 13 of row 10 and bit 10 of row 13.
    m[static_cast<size_t>(a)] &= ~LayerMask::Bit(b);
    m[static_cast<size_t>(b)] &= ~LayerMask::Bit(a);
  } else {
    m[static_cast<size_t>(a)] |= LayerMask::Bit(b);
    m[static_cast<size_t>(b)] |= LayerMask::Bit(a);
  }
  ++S().revision;
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
  // Layers outside 0..31 are reported as not ignored, although CollisionMask gives them an empty
  // mask.
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (S().matrix[static_cast<size_t>(a)] & LayerMask::Bit(b)) == 0;
}

uint32_t Physics::CollisionMask(int layer) {
  if (layer < 0 || layer > 31) return 0;
  return S().matrix[static_cast<size_t>(layer)];
}

uint32_t Physics::settingsRevision() {
  return S().revision;
}

void Physics::ResetSettings() {
  // A fresh Settings starts at revision 1 again, which could equal a number a reader has already
  // seen. Carrying the old count on, say from 7 to 8, makes the reset show up as a change.
  const uint32_t rev = S().revision;
  S() = Settings();
  S().revision = rev + 1;
  autoSimulation = true;
  queriesHitTriggers = true;
}

void Physics::Simulate(float dt) {
  if (PhysicsWorld* w = CurrentWorld()) w->Simulate(dt);
}

void Physics::SyncTransforms() {
  if (PhysicsWorld* w = CurrentWorld()) w->SyncTransforms();
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t mask,
                      RaycastHit& hit) {
  PhysicsWorld* w = CurrentWorld();
  return w && w->Raycast(origin, direction, maxDistance, mask, hit);
}

std::vector<RaycastHit> Physics::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                            uint32_t mask) {
  std::vector<RaycastHit> out;
  if (PhysicsWorld* w = CurrentWorld()) w->RaycastAll(origin, direction, maxDistance, mask, out);
  return out;
}

std::vector<Collider*> Physics::OverlapSphere(const glm::vec3& center, float radius, uint32_t mask) {
  std::vector<Collider*> out;
  if (PhysicsWorld* w = CurrentWorld()) w->OverlapSphere(center, radius, mask, out);
  return out;
}

void Physics::OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& results, uint32_t mask) {
  // Cleared here as well, so that old results do not survive when there is no current world.
  results.clear();
  if (PhysicsWorld* w = CurrentWorld()) w->OverlapSphere(center, radius, mask, results);
}

bool Physics::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                         float maxDistance, uint32_t mask) {
  PhysicsWorld* w = CurrentWorld();
  return w && w->SphereCast(origin, radius, direction, maxDistance, mask, hit);
}

// ---- PhysicsWorld queries ----

void PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t mask,
                              std::vector<RaycastHit>& out) {
  // Cleared before the checks, so a rejected ray leaves an empty list. The squared length test
  // keeps a near-zero direction away from normalize, which would divide by zero.
  out.clear();
  if (glm::dot(direction, direction) < 1e-12f || maxDistance <= 0.0f) return;
  // Has to come before the ray test, so that the ray meets colliders where their transforms are
  // now.
  SyncTransforms();
  const glm::vec3 d = glm::normalize(direction);
  const btVector3 from = ToBt(origin), to = ToBt(origin + d * maxDistance);
  RayCollector cb(mask, true);
  impl_->world.rayTest(from, to, cb);
  // Bullet reports hits in the order of its own traversal. Sorting puts the nearest first, and the
  // serial settles equal fractions so that ties come out in a repeatable order.
  std::sort(cb.hits.begin(), cb.hits.end(), [](const RayCollector::Hit& x, const RayCollector::Hit& y) {
    if (x.fraction != y.fraction) return x.fraction < y.fraction;
    return x.e->serial < y.e->serial;
  });
  for (const auto& h : cb.hits) {
    RaycastHit r;
    r.collider = h.e->c;
    // The fraction runs from 0 at the origin to 1 at maxDistance: 0.25 of a 20 unit ray is a
    // distance of 5. This holds because d has unit length.
    r.distance = h.fraction * maxDistance;
    r.point = origin + d * r.distance;
    r.normal = ToGlm(h.normal);
    out.push_back(r);
  }
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t mask,
                           RaycastHit& hit) {
  if (glm::dot(direction, direction) < 1e-12f || maxDistance <= 0.0f) return false;
  SyncTransforms();
  const glm::vec3 d = glm::normalize(direction);
  RayCollector cb(mask, false);
  impl_->world.rayTest(ToBt(origin), ToBt(origin + d * maxDistance), cb);
  // On a miss the caller's hit is left as it was, so it may be read only after true is returned.
  if (cb.hits.empty()) return false;
  hit.collider = cb.hits[0].e->c;
  hit.distance = cb.hits[0].fraction * maxDistance;
  hit.point = origin + d * hit.distance;
  hit.normal = ToGlm(cb.hits[0].normal);
  return true;
}

// The query lists get their room on the thread that makes the world (the one that plays it), so a
// fight's first ray or blast makes no trip to the heap.
void WarmQueryScratch() {
  RayScratch();
  OverlapScratch();
}

void PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, uint32_t mask, std::vector<Collider*>& out) {
  out.clear();
  if (radius <= 0.0f) return;
  SyncTransforms();
  btSphereShape sphere(radius);
  // The sphere and its object live on the stack for this one test and are not added to the world.
  // Their address is what lets the collector tell the query from the body it touches.
  btCollisionObject query;
  query.setCollisionShape(&sphere);
  query.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapCollector cb(mask, &query, OverlapScratch());
  impl_->world.contactTest(&query, cb);
  // unique only drops neighbours that are equal, so the sort must come first to bring the repeats
  // of one collider together. It also gives the results an order that does not depend on Bullet's
  // traversal.
  std::sort(cb.found.begin(), cb.found.end(),
            [](const ColliderEntry* x, const ColliderEntry* y) { return x->serial < y->serial; });
  cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
  for (ColliderEntry* e : cb.found) out.push_back(e->c);
}

bool PhysicsWorld::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, float maxDistance,
                              uint32_t mask, RaycastHit& hit) {
  if (glm::dot(direction, direction) < 1e-12f || maxDistance <= 0.0f || radius <= 0.0f) return false;
  SyncTransforms();
  const glm::vec3 d = glm::normalize(direction);
  btSphereShape sphere(radius);
  SphereSweep cb(mask);
  // Both ends have the identity rotation, so the sweep is a pure translation.
  const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  const btTransform to(btQuaternion::getIdentity(), ToBt(origin + d * maxDistance));
  impl_->world.convexSweepTest(&sphere, from, to, cb, 0.0f);
  if (!cb.hit) return false;
  hit.collider = cb.hit->c;
  // This is how far the sphere's centre travels before the touch, not the distance to the contact
  // point. A sphere of radius 1 sent straight at a wall 5 away with maxDistance 10 stops at about
  // fraction 0.4, a distance of 4.
  hit.distance = cb.m_closestHitFraction * maxDistance;
  hit.point = ToGlm(cb.point);
  hit.normal = ToGlm(cb.normal);
  return true;
}

}  // namespace engine
