// The sync pass and the write-back pass of the physics world: before each step, the pose of
// every kinematic or moved body is read from its scene object (through the pose cache, one
// walk of each transform chain) and edits that need a rebuild are found; rigidbody requests
// (forces, velocities, teleports) are applied. After the step, dynamic bodies write their pose
// back into the scene, and the poses the sweep pass starts from are recorded.
#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BulletHeap.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionGroup.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsImpl.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// The passes over all bodies read records scattered in memory; asking for the lines a few
// bodies ahead lets those loads overlap instead of waiting on each in turn.
inline void Prefetch(const void* p) {
  __builtin_prefetch(p);
}
inline void PrefetchSpan(const void* p, size_t bytes) {
  const char* c = static_cast<const char*>(p);
  Prefetch(c);
  Prefetch(c + bytes - 1);
}
void PrefetchRecord(const BodyRec* b) {
  PrefetchSpan(b, 128);
}
// What CheckEdits and ChainVersion read: the object's transform and layer, the collider.
void PrefetchEditCheck(const BodyRec* b) {
  PrefetchSpan(&b->object->transform(), sizeof(Transform) + 16);
  if (b->single) PrefetchSpan(b->single, 96);
}

bool NearlyEqual(const glm::vec3& a, const glm::vec3& b) {
  const glm::vec3 d = glm::abs(a - b);
  const float tol = 1e-5f * (1.0f + glm::max(glm::abs(a.x), glm::max(glm::abs(a.y), glm::abs(a.z))));
  return d.x <= tol && d.y <= tol && d.z <= tol;
}

// NearlyEqual(scale, built) with the common answer first: equal finite values are (their
// difference is zero, the tolerance above it).
bool SameScale(const glm::vec3& scale, const glm::vec3& built) {
  if (scale.x == built.x && scale.y == built.y && scale.z == built.z && std::abs(scale.x) <= FLT_MAX &&
      std::abs(scale.y) <= FLT_MAX && std::abs(scale.z) <= FLT_MAX)
    return true;
  return NearlyEqual(scale, built);
}

// One step down a pose chain: the child's world pose from its parent's (the root's parent is the
// identity), the same operations in the same order as WorldPose, so every pass agrees to the bit.
void ChildPose(const Transform& t, glm::vec3& pos, glm::quat& rot, glm::vec3& scale) {
  pos += rot * (scale * t.localPosition());
  rot = rot * t.localRotation();
  scale *= t.localScale();
}
void RootParentPose(glm::vec3& pos, glm::quat& rot, glm::vec3& scale) {
  pos = glm::vec3(0.0f);
  rot = glm::quat(1, 0, 0, 0);
  scale = glm::vec3(1.0f);
}

}  // namespace

uint64_t ChainVersion(const SceneObject* o) {
  uint64_t v = 0;
  uint64_t depth = 0;
  for (; o; o = o->parent()) {
    v += o->transform().version();
    ++depth;
  }
  return v + (depth << 48);
}

void WorldPose(const SceneObject* o, glm::vec3& pos, glm::quat& rot, glm::vec3& scale) {
  // Root first, whatever the depth.
  if (const SceneObject* p = o->parent())
    WorldPose(p, pos, rot, scale);
  else
    RootParentPose(pos, rot, scale);
  ChildPose(o->transform(), pos, rot, scale);
}

namespace {
// At most half full: a skeleton's chain adds a few ancestors to its bodies.
size_t PoseSlotsFor(size_t objects) {
  size_t want = 64;
  while (want < objects * 4) want *= 2;
  return want;
}
}  // namespace

void PoseCache::Reserve(size_t objects) {
  const size_t want = PoseSlotsFor(objects);
  if (slots_.size() >= want) return;
  slots_.assign(want, Slot{});
  mask_ = want - 1;
  stamp_ = 1;
  used_ = 0;
  last_ = nullptr;
  ++resets_;
}

void PoseCache::Begin(size_t objects) {
  ++stamp_;
  used_ = 0;
  last_ = nullptr;
  const size_t want = PoseSlotsFor(objects);
  if (slots_.size() < want || stamp_ == 0) {
    slots_.assign(want, Slot{});
    mask_ = want - 1;
    stamp_ = 1;
  }
}

size_t PoseCache::Find(const SceneObject* o) {
  size_t i = (reinterpret_cast<uintptr_t>(o) >> 4) * 0x9E3779B97F4A7C15ull >> 20 & mask_;
  for (;; i = (i + 1) & mask_) {
    const Slot& s = slots_[i];
    if (s.stamp != stamp_) break;
    if (s.key == o) return i;
  }
  if (used_ * 2 >= slots_.size()) {  // more objects than planned: start over, larger
    slots_.assign(slots_.size() * 2, Slot{});
    mask_ = slots_.size() - 1;
    stamp_ = 1;
    used_ = 0;
    ++resets_;
    last_ = nullptr;
    return Find(o);
  }
  Slot& s = slots_[i];
  s.key = o;
  s.stamp = stamp_;
  s.chained = s.posed = false;
  ++used_;
  return i;
}

size_t PoseCache::ChainSlot(const SceneObject* o) {
  size_t i = Find(o);
  if (slots_[i].chained) return i;
  int parent = -1;
  uint64_t above = 0;
  if (const SceneObject* p = o->parent()) {
    const uint32_t resets = resets_;
    const size_t pi = ChainSlot(p);
    if (resets != resets_) i = Find(o);
    parent = static_cast<int>(pi);
    above = slots_[pi].chain;
  }
  Slot& s = slots_[i];
  s.chain = above + o->transform().version() + (uint64_t{1} << 48);
  s.parent = parent;
  s.chained = true;
  return i;
}

uint64_t PoseCache::Chain(const SceneObject* o) {
  if (!o) return 0;
  const size_t i = ChainSlot(o);
  last_ = o;
  lastSlot_ = i;
  return slots_[i].chain;
}

void PoseCache::Pose(const SceneObject* o, glm::vec3& pos, glm::quat& rot, glm::vec3& scale) {
  PoseAt(o == last_ ? lastSlot_ : ChainSlot(o), pos, rot, scale);
}

void PoseCache::PoseAt(size_t i, glm::vec3& pos, glm::quat& rot, glm::vec3& scale) {
  // No lookups below: slot indices stay valid.
  Slot& s = slots_[i];
  if (s.posed) {
    pos = s.pos;
    rot = s.rot;
    scale = s.scale;
    return;
  }
  if (s.parent >= 0)
    PoseAt(static_cast<size_t>(s.parent), pos, rot, scale);
  else
    RootParentPose(pos, rot, scale);
  ChildPose(s.key->transform(), pos, rot, scale);
  s.pos = pos;
  s.rot = rot;
  s.scale = scale;
  s.posed = true;
}

bool PoseTree::Stale(size_t bodies) const {
  return bodies != bodies_ || hierarchy_ != SceneObject::hierarchyRevision();
}

int PoseTree::Add(const SceneObject* o) {
  const size_t mask = index_.size() - 1;
  size_t i = (reinterpret_cast<uintptr_t>(o) >> 4) * 0x9E3779B97F4A7C15ull >> 20 & mask;
  for (; index_[i].stamp == stamp_; i = (i + 1) & mask)
    if (index_[i].key == o) return index_[i].node;
  const int parent = o->parent() ? Add(o->parent()) : -1;
  Node n;
  n.object = o;
  n.parent = parent;
  nodes_.push_back(n);
  const int at = static_cast<int>(nodes_.size()) - 1;
  // The parent's insertion may have taken the free slot found above: look again.
  while (index_[i].stamp == stamp_) i = (i + 1) & mask;
  index_[i] = {o, stamp_, at};
  return at;
}

void PoseTree::Reserve(size_t bodies) {
  nodes_.reserve(bodies * 4);
  size_t want = 64;
  while (want < bodies * 16) want *= 2;
  if (index_.size() < want) {
    index_.assign(want, Slot{});
    stamp_ = 0;
  }
}

void PoseTree::Build(const std::vector<BodyRec*>& bodies) {
  // Room for every object of every body's chain (shared ones counted each time), at most half full.
  size_t objects = 0;
  for (const BodyRec* b : bodies)
    for (const SceneObject* o = b->object; o; o = o->parent()) ++objects;
  size_t want = 64;
  while (want < objects * 2) want *= 2;
  if (index_.size() < want || ++stamp_ == 0) {
    index_.assign(want, Slot{});
    stamp_ = 1;
  }
  nodes_.clear();
  for (BodyRec* b : bodies) {
    b->poseNode = Add(b->object);
    // A chain that now runs through other objects may add up to the same version (a part moved,
    // local pose kept, under a parent of the same version): such a body is placed again.
    uint64_t objects = 0;
    for (const SceneObject* o = b->object; o; o = o->parent())
      objects = (objects ^ reinterpret_cast<uintptr_t>(o)) * 0x9E3779B97F4A7C15ull;
    if (b->chainObjects != 0 && b->chainObjects != objects) b->chainVersion = ~uint64_t{0};
    b->chainObjects = objects;
  }
  bodies_ = bodies.size();
  hierarchy_ = SceneObject::hierarchyRevision();
}

void PoseTree::Refresh() {
  // Parents come first, so each node finds its parent's chain done.
  for (size_t i = 0, n = nodes_.size(); i < n; ++i) {
    Node& node = nodes_[i];
    const uint64_t above = node.parent >= 0 ? nodes_[static_cast<size_t>(node.parent)].chain : 0;
    const uint64_t chain = above + node.object->transform().version() + (uint64_t{1} << 48);
    // Versions only grow: the same chain is the same transforms, and so the same pose.
    if (chain != node.chain) node.posed = false;
    node.chain = chain;
  }
}

void PoseTree::Pose(int i, glm::vec3& pos, glm::quat& rot, glm::vec3& scale) {
  Node& s = nodes_[static_cast<size_t>(i)];
  if (s.posed) {
    pos = s.pos;
    rot = s.rot;
    scale = s.scale;
    return;
  }
  if (s.parent >= 0)
    Pose(s.parent, pos, rot, scale);
  else
    RootParentPose(pos, rot, scale);
  ChildPose(s.object->transform(), pos, rot, scale);
  s.pos = pos;
  s.rot = rot;
  s.scale = scale;
  s.posed = true;
}

// ---- the sync pass ----

namespace {

// ShapeParams(c) != built, for one collider, without building the parameters: the same
// comparisons, one float at a time.
[[gnu::always_inline]] inline bool ParamsDiffer(const Collider& c, const glm::vec4& built) {
  switch (c.kind()) {
    case ColliderKind::Box: {
      const glm::vec3& size = static_cast<const BoxCollider&>(c).size;
      return size.x != built.x || size.y != built.y || size.z != built.z || 0.0f != built.w;
    }
    case ColliderKind::Sphere:
      return static_cast<const SphereCollider&>(c).radius != built.x || 0.0f != built.y || 0.0f != built.z ||
             1.0f != built.w;
    case ColliderKind::Capsule: {
      const auto& k = static_cast<const CapsuleCollider&>(c);
      return k.radius != built.x || k.height != built.y || static_cast<float>(k.direction) != built.z ||
             2.0f != built.w;
    }
    case ColliderKind::ConvexHull:
      break;
  }
  return ShapeParams(c) != built;
}

// The kinds of BodyRec::singleFastKind (0: none, the full comparisons only).
constexpr uint8_t kFastBox = 1, kFastSphere = 2, kFastCapsule = 3;

[[gnu::always_inline]] inline bool SameBits(const float& a, const float& b) {
  uint32_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

// The short way of a body's edit check: its collider's fields hold the very bits they were built
// from. Bits alike are values alike unless they are a NaN, and the built ones hold none (else the
// body has no short way): so the full comparisons below would find no edit either. Bits that
// differ may still be equal values (0 and -0): those are left to the full comparisons.
[[gnu::always_inline]] inline bool FieldsAsBuilt(const BodyRec* b, const Collider* c) {
  const glm::vec4& p = b->singleParams;
  switch (b->singleFastKind) {
    case kFastBox: {
      const glm::vec3& size = static_cast<const BoxCollider*>(c)->size;
      if (!SameBits(size.x, p.x) || !SameBits(size.y, p.y) || !SameBits(size.z, p.z)) return false;
      break;
    }
    case kFastSphere:
      if (!SameBits(static_cast<const SphereCollider*>(c)->radius, p.x)) return false;
      break;
    case kFastCapsule: {
      const auto* k = static_cast<const CapsuleCollider*>(c);
      if (!SameBits(k->radius, p.x) || !SameBits(k->height, p.y) || k->direction != b->singleDirection) return false;
      break;
    }
    default:
      return false;
  }
  return c->isTrigger == b->singleTrigger && SameBits(c->center.x, b->singleCenter.x) &&
         SameBits(c->center.y, b->singleCenter.y) && SameBits(c->center.z, b->singleCenter.z) &&
         c->shapeRevision() == b->singleRevision;
}

// Sets a body's short way (ReadPoses, whenever its list of bodies is made again: after every build).
void PrepareFastCheck(BodyRec* b) {
  b->singleFastKind = 0;
  const Collider* c = b->single;
  if (!c) return;
  const glm::vec4& p = b->singleParams;
  const glm::vec3& center = b->singleCenter;
  for (const float v : {p.x, p.y, p.z, p.w, center.x, center.y, center.z})
    if (std::isnan(v)) return;
  switch (c->kind()) {
    case ColliderKind::Box:
      if (p.w == 0.0f) b->singleFastKind = kFastBox;
      break;
    case ColliderKind::Sphere:
      if (p.y == 0.0f && p.z == 0.0f && p.w == 1.0f) b->singleFastKind = kFastSphere;
      break;
    case ColliderKind::Capsule:
      // The axis as an int whose float is the built one, so that the same int gives the same float.
      if (p.w == 2.0f && std::abs(p.z) < 16777216.0f && static_cast<float>(static_cast<int>(p.z)) == p.z) {
        b->singleDirection = static_cast<int>(p.z);
        b->singleFastKind = kFastCapsule;
      }
      break;
    case ColliderKind::ConvexHull:
      break;
  }
}

// CheckEdits for a body of one collider, in the pose pass's loop: the same comparisons.
[[gnu::always_inline]] inline bool SingleEdited(const BodyRec* b, const Collider* c) {
  if (b->object->layer() != b->layer) return true;
  if (!FieldsAsBuilt(b, c) && (c->isTrigger != b->singleTrigger || c->center != b->singleCenter ||
                               c->shapeRevision() != b->singleRevision || ParamsDiffer(*c, b->singleParams)))
    return true;
  const SceneObject* o = c->gameObject();
  if (o->parent() != b->singleParent) return true;
  return !b->singleOwnObject && o->transform().version() != b->singleObjVersion;
}

}  // namespace

bool PhysicsWorld::Impl::CheckEdits(const BodyRec* b) {
  if (const Collider* c = b->single) return SingleEdited(b, c);
  if (b->object->layer() != b->layer) return true;
  for (ColliderEntry* e : b->colliders) {
    const Collider* c = e->c;
    if (!c) return true;
    if (c->isTrigger != e->trigger || c->center != e->center || ParamsDiffer(*c, e->params) ||
        c->shapeRevision() != e->revision)
      return true;
    if (c->gameObject()->parent() != e->parentAtBuild) return true;
    if (c->gameObject() != b->object && c->gameObject()->transform().version() != e->objVersion) return true;
  }
  return false;
}

// A kinematic box on its own object whose scale alone changed (an arrow grows as it leaves the
// bow) is sized again where it stands: the shape a rebuild would make, without a new body, shape
// and broadphase proxy every step of the growth. Its pairs and its sweep carry on.
bool PhysicsWorld::Impl::Resize(BodyRec* b, const glm::vec3& pos, const glm::quat& rot, const glm::vec3& scale) {
  const Collider* c = b->single;
  if (!c || !b->singleOwnObject || b->compound || c->kind() != ColliderKind::Box) return false;
  if (b->mode != BodyMode::Kinematic && b->mode != BodyMode::InternalKinematic) return false;
  SizeBox(static_cast<btBoxShape&>(*b->shape), static_cast<const BoxCollider&>(*c), scale);
  b->builtScale = scale;
  b->colliders[0]->scale = scale;
  b->offset = RelativePose(pos, rot, *c);
  b->offsetInv = b->offset.inverse();
  b->motionDisc = b->shape->getAngularMotionDisc();
  SetBounds(b);
  b->movedPass = dispatcher.pass + 1;
  b->boundsProxy = nullptr;  // the same pose gives another box now
  // Contact points cached for the old size would outlive it (a box that shrinks keeps touching
  // what it left): its pairs stay, their contacts start afresh (from Bullet's pools).
  if (b->proxy) world.getPairCache()->cleanProxyFromPairs(b->proxy, &dispatcher);
  return true;
}

void PhysicsWorld::Impl::ApplyRequests(RbRec& r) {
  Rigidbody* rb = r.rb;
  BodyRec* b = r.main.get();
  if (!b || !b->inWorld) return;
  btRigidBody* bt = b->bt.get();
  if (b->mode != BodyMode::Dynamic) {
    rb->pendingForce_ = rb->pendingTorque_ = rb->pendingDv_ = rb->pendingDw_ = glm::vec3(0.0f);
    rb->velocitySet_ = rb->angularVelocitySet_ = false;
    rb->sleepRequest_ = 0;
    return;
  }
  bool any = false;
  if (rb->velocitySet_) {
    bt->setLinearVelocity(ToBt(rb->velocity_));
    rb->velocitySet_ = false;
    any = true;
  }
  if (rb->angularVelocitySet_) {
    bt->setAngularVelocity(ToBt(rb->angularVelocity_));
    rb->angularVelocitySet_ = false;
    any = true;
  }
  if (rb->pendingDv_ != glm::vec3(0.0f)) {
    bt->setLinearVelocity(bt->getLinearVelocity() + ToBt(rb->pendingDv_));
    rb->pendingDv_ = glm::vec3(0.0f);
    any = true;
  }
  if (rb->pendingDw_ != glm::vec3(0.0f)) {
    bt->setAngularVelocity(bt->getAngularVelocity() + ToBt(rb->pendingDw_));
    rb->pendingDw_ = glm::vec3(0.0f);
    any = true;
  }
  if (rb->pendingForce_ != glm::vec3(0.0f)) {
    bt->applyCentralForce(ToBt(rb->pendingForce_));  // Bullet clears forces after each step
    rb->pendingForce_ = glm::vec3(0.0f);
    any = true;
  }
  if (rb->pendingTorque_ != glm::vec3(0.0f)) {
    bt->applyTorque(ToBt(rb->pendingTorque_));
    rb->pendingTorque_ = glm::vec3(0.0f);
    any = true;
  }
  rb->velocity_ = glm::vec3(0.0f);
  rb->angularVelocity_ = glm::vec3(0.0f);
  if (any) bt->activate(true);
  if (rb->sleepRequest_ == 1) {
    bt->setLinearVelocity(btVector3(0, 0, 0));
    bt->setAngularVelocity(btVector3(0, 0, 0));
    bt->forceActivationState(ISLAND_SLEEPING);
  } else if (rb->sleepRequest_ == 2) {
    bt->activate(true);
  }
  rb->sleepRequest_ = 0;
}

// The sync pass: what the scene changed since the last step reaches Bullet, in this order.
void PhysicsWorld::Impl::Sync(bool forQuery) {
  RefreshSettings();
  BuildPending();
  WakeBodies();
  ReadPoses(forQuery);
  BuildEdited();
  SwitchModes();
  BuildJoints();
  RefreshLists();
  ApplyListedRequests();
  RestBodies();
}

// Settings pass: gravity and the layer matrix.
void PhysicsWorld::Impl::RefreshSettings() {
  // Settings changed: refresh every body's filter and gravity.
  if (settingsRevision != Physics::settingsRevision()) {
    settingsRevision = Physics::settingsRevision();
    world.setGravity(ToBt(Physics::gravity()));
    for (BodyRec* b : bodies) {
      RemoveFromWorld(b);
      AddToWorld(b);
    }
  }
}

// Build pass: bodies whose colliders or rigidbody changed since the last sync.
void PhysicsWorld::Impl::BuildPending() {
  // Structure: bodies whose colliders or Rigidbody changed.
  for (size_t i = 0; i < pendingRb.size(); ++i) {
    RbRec* r = pendingRb[i];
    if (r->rebuild || !r->main) BuildRb(*r);
  }
  pendingRb.clear();
  for (size_t i = 0; i < pendingStatic.size(); ++i) BuildStatic(pendingStatic[i]);
  pendingStatic.clear();
  ReserveRoom();
}

// Room in Bullet's step arrays for the bodies built so far (a level is built before it plays, so
// this grows them while it loads, in doublings, and not in the middle of a fight).
void PhysicsWorld::Impl::ReserveRoom() {
  if (bodies.size() <= reservedFor) return;
  reservedFor = std::max<size_t>(bodies.size() * 2, 256);
  const int n = static_cast<int>(reservedFor);
  solver.Reserve(n);
  world.Reserve(std::max(n, static_cast<int>(jointList.size()) * 2));
  poseTree.Reserve(reservedFor);
  poses.Reserve(reservedFor);
  dispatcher.Reserve(n * 2);
  // The island pass's union-find takes exactly as many elements as the world has objects: room
  // for twice as many, its present elements left as they are.
  btUnionFind& islands = world.getSimulationIslandManager()->getUnionFind();
  const int elements = islands.getNumElements();
  islands.allocate(std::max(n, world.getNumCollisionObjects() * 2));
  islands.allocate(elements);
  // The per-step lists of bodies too: the first bodies to fall (or fly) in a fight would
  // otherwise grow them one doubling at a time.
  // The list of bodies a wake unparks with their joints is one of them: a blast wakes a crowd.
  for (std::vector<BodyRec*>* list : {&bodies, &polled, &dynamicOrder, &movers, &unparkScratch})
    list->reserve(reservedFor);
  // And records for the first colliders and Rigidbodies switched on in the fight (an arrow at its
  // release) while nothing has been switched off yet to leave its own.
  while (spareEntries.size() < kWarmRecords) spareEntries.push_back(std::make_unique<ColliderEntry>());
  while (spareEntryNodes.size() < kWarmRecords) {
    entries.emplace(nullptr, nullptr);  // no collider has this key: the node is only made here
    spareEntryNodes.push_back(entries.extract(nullptr));
  }
  while (spareRbs.size() < kWarmRecords) {
    spareRbs.push_back(std::make_unique<RbRec>());
    spareRbs.back()->attached.reserve(4);
  }
  while (spareRbNodes.size() < kWarmRecords) {
    rbs.emplace(nullptr, nullptr);
    spareRbNodes.push_back(rbs.extract(nullptr));
  }
  while (spareBodies.size() < kWarmRecords) {
    spareBodies.push_back(std::make_unique<BodyRec>());
    spareBodies.back()->colliders.reserve(2);
  }
  treeStack.reserve(256);
  sweepLeaves.reserve(256);
  for (std::vector<ContactKey>* keys : {&contactKeys, &lastContactKeys, &sortedKeys}) keys->reserve(kContactRoom);
  contactPicks.reserve(kContactRoom);
  // Bullet's heap keeps blocks for as many broadphase proxies again as there are bodies now (each
  // with a leaf and an inner node of the tree), so a blast's bodies entering the broadphase at a
  // new peak take blocks already cut.
  const size_t more = reservedFor - bodies.size();
  SpareBulletBlocks(sizeof(btDbvtProxy), 16, more);
  SpareBulletBlocks(sizeof(btDbvtNode), 16, more * 2);
  WarmPairCache(n * 4);
}

// Room in the broadphase's pair cache for `pairs` pairs. Its arrays only grow as a pair is added:
// pairs of stand-in proxies (ids no real proxy has) are added at the end and taken away again,
// last first, so the real pairs keep their places; the callbacks are held off meanwhile.
void PhysicsWorld::Impl::WarmPairCache(int pairs) {
  auto* cache = static_cast<btHashedOverlappingPairCache*>(world.getPairCache());
  if (cache->getOverlappingPairArray().capacity() >= pairs) return;
  btOverlapFilterCallback* keptFilter = cache->getOverlapFilterCallback();
  cache->setOverlapFilterCallback(nullptr);
  world.getPairCache()->setInternalGhostPairCallback(nullptr);
  const int all = -1;
  std::vector<btBroadphaseProxy> standIns(static_cast<size_t>(pairs) + 1,
                                          btBroadphaseProxy(btVector3(0, 0, 0), btVector3(0, 0, 0), nullptr, all, all));
  for (size_t i = 0; i < standIns.size(); ++i) standIns[i].m_uniqueId = 0x40000000 + static_cast<int>(i);
  for (int i = 1; i <= pairs; ++i) cache->addOverlappingPair(&standIns[0], &standIns[static_cast<size_t>(i)]);
  for (int i = pairs; i >= 1; --i)
    cache->removeOverlappingPair(&standIns[0], &standIns[static_cast<size_t>(i)], &dispatcher);
  cache->setOverlapFilterCallback(keptFilter);
  world.getPairCache()->setInternalGhostPairCallback(pairCounter.get());
}

// Pose pass: each body against its scene object.
void PhysicsWorld::Impl::ReadPoses(bool forQuery) {
  // Edits of shape fields, trigger flags, layers and scale; poses. No transform changes in
  // this pass, so the bodies of one skeleton share their ancestors' poses and versions.
  if (polledDirty) {
    polled.clear();
    for (BodyRec* b : bodies) {
      PrepareFastCheck(b);
      if (!b->resting) polled.push_back(b);
    }
    polledDirty = false;
    poseTree.Invalidate();
  }
  if (poseTree.Stale(polled.size())) poseTree.Build(polled);
  poseTree.Refresh();
  for (size_t i = 0, n = polled.size(); i < n; ++i) {
    if (i + 8 < n) PrefetchRecord(polled[i + 8]);
    if (i + 4 < n) PrefetchEditCheck(polled[i + 4]);
    BodyRec* b = polled[i];
    bool rebuild = b->single ? SingleEdited(b, b->single) : CheckEdits(b);
    const uint64_t v = rebuild ? 0 : poseTree.Chain(b->poseNode);
    if (!rebuild && v != b->chainVersion) {
      glm::vec3 p, s;
      glm::quat q;
      poseTree.Pose(b->poseNode, p, q, s);
      if (!SameScale(s, b->builtScale) && !Resize(b, p, q, s)) {
        rebuild = true;
      } else {
        b->chainVersion = v;
        b->movedPass = dispatcher.pass + 1;
        const btTransform t = MakeTransform(p, q) * b->offset;
        if (b->mode == BodyMode::Static) {
          // A static collider that moves becomes an internal kinematic body from now on.
          RemoveFromWorld(b);
          b->mode = BodyMode::InternalKinematic;
          b->bt->setWorldTransform(t);
          b->bt->setUserIndex2(0);
          AddToWorld(b);
          moversDirty = true;
        } else {
          KeepPrev(b);
          b->bt->setWorldTransform(t);
          b->bt->setUserIndex2(0);
          if (b->mode == BodyMode::Dynamic) {
            b->bt->setInterpolationWorldTransform(t);
            b->bt->activate(true);
          }
          // The step refreshes the bounds of every active body; queries need them now.
          if (forQuery) world.UpdateBounds(b->bt.get());
        }
      }
    }
    if (rebuild) {
      if (b->rb) {
        b->rb->rebuild = true;
        pendingRb.push_back(b->rb);
      } else if (b->mode == BodyMode::InternalKinematic && b->colliders.size() == 1 && b->colliders[0]->owner) {
        b->colliders[0]->owner->rebuild = true;
        pendingRb.push_back(b->colliders[0]->owner);
      } else if (!b->colliders.empty()) {
        pendingStatic.push_back(b->colliders[0]);
      }
    }
  }
}

// Rebuild pass: bodies the pose pass found edited beyond a pose or a resize.
void PhysicsWorld::Impl::BuildEdited() {
  for (size_t i = 0; i < pendingRb.size(); ++i)
    if (pendingRb[i]->rebuild) BuildRb(*pendingRb[i]);
  pendingRb.clear();
  for (size_t i = 0; i < pendingStatic.size(); ++i) BuildStatic(pendingStatic[i]);
  pendingStatic.clear();
}

// Mode pass: rigidbodies switched between kinematic and dynamic.
void PhysicsWorld::Impl::SwitchModes() {
  // Kinematic / dynamic / gravity / mass switches: remove, change, re-add.
  for (size_t i = 0; i < pendingMode.size(); ++i) {
    RbRec* r = pendingMode[i];
    if (!r->modeDirty) continue;
    r->modeDirty = false;
    BodyRec* b = r->main.get();
    if (!b) continue;
    const BodyMode want = r->rb->isKinematic() ? BodyMode::Kinematic : BodyMode::Dynamic;
    KeepPrev(b);
    RemoveFromWorld(b);
    if (want != b->mode) orderDirty = true;
    b->mode = want;
    moversDirty = true;
    if (want == BodyMode::Dynamic) ListRequests(r);
    // The body starts from its transform's pose.
    glm::vec3 p, s;
    glm::quat q;
    WorldPose(b->object, p, q, s);
    b->bt->setWorldTransform(MakeTransform(p, q) * b->offset);
    b->movedPass = dispatcher.pass + 1;
    b->chainVersion = ChainVersion(b->object);
    AddToWorld(b);
  }
  pendingMode.clear();
}

// Joint pass: joints whose bodies are built. A joint between two resting kinematic bodies
// holds nothing (Bullet solves no joint without a dynamic body) but costs its sort each
// step: it waits out of Bullet's world until one of them wakes.
void PhysicsWorld::Impl::BuildJoints() {
  if (!jointsDirty) return;
  jointsDirty = false;
  for (JointRec* jr : jointList) {
    if (!jr->bt) BuildJoint(*jr);
    if (!jr->bt) {
      jointsDirty = true;  // its bodies are not built yet: look again next time
      continue;
    }
    const bool idle = JointIdle(*jr);
    if (idle == jr->parked) continue;
    if (idle)
      world.removeConstraint(jr->bt.get());
    else
      world.addConstraint(jr->bt.get(), true);
    jr->parked = idle;
  }
}

// List pass: the dynamic bodies in depth order, and the movers the sweep pass visits.
void PhysicsWorld::Impl::RefreshLists() {
  if (orderDirty) {
    // By depth, and in build order within a depth: one pass per depth instead of a stable sort,
    // which would take a temporary buffer from the heap each time.
    dynamicOrder.clear();
    int deepest = -1;
    for (const BodyRec* b : bodies)
      if (b->mode == BodyMode::Dynamic) deepest = std::max(deepest, b->depth);
    for (int depth = 0; depth <= deepest; ++depth)
      for (BodyRec* b : bodies)
        if (b->mode == BodyMode::Dynamic && b->depth == depth) dynamicOrder.push_back(b);
    orderDirty = false;
  }
  if (moversDirty) {
    movers.clear();
    for (BodyRec* b : bodies)
      if (b->mode != BodyMode::Static && (b->mode != BodyMode::Dynamic || b->trigger) && b->inWorld &&
          !b->colliders.empty() && !b->resting)
        movers.push_back(b);
    moversDirty = false;
  }
}

// Request pass: rigidbody requests kept until the body was dynamic.
void PhysicsWorld::Impl::ApplyListedRequests() {
  // Velocities and forces kept for bodies that were not dynamic and built when they were set.
  for (RbRec* r : requests) {
    r->requestsListed = false;
    if (r->main && r->main->inWorld && r->main->mode == BodyMode::Dynamic) ApplyRequests(*r);
  }
  requests.clear();
}

// Wake pass: bodies woken since the last sync take part in the passes after it again (a pose
// set while they rested is read in the pose pass that follows).
void PhysicsWorld::Impl::WakeBodies() {
  if (restChanges.empty()) return;
  size_t kept = 0;
  for (RbRec* r : restChanges) {
    if (r->rb->resting_) {
      restChanges[kept++] = r;
      continue;
    }
    r->restListed = false;
    if (r->main) SetBodyResting(r->main.get(), false);
    for (auto& f : r->followers) SetBodyResting(f.get(), false);
  }
  restChanges.resize(kept);
}

bool PhysicsWorld::Impl::CanRest(const BodyRec* b) const {
  if (!b->inWorld) return false;
  switch (b->mode) {
    case BodyMode::Kinematic:
    case BodyMode::InternalKinematic:
      // Unplaced for two steps: Bullet has seen it stand still, so its velocity is zero.
      return b->bt->getUserIndex2() >= 2;
    case BodyMode::Dynamic:
      return b->bt->getActivationState() == ISLAND_SLEEPING;
    case BodyMode::Static:
      return false;
  }
  return false;
}

// Rest pass: bodies asked to rest start to when they stand still; until then they wait.
void PhysicsWorld::Impl::RestBodies() {
  if (restChanges.empty()) return;
  size_t kept = 0;
  for (RbRec* r : restChanges) {
    bool ready = r->rb->resting_ && r->main && !r->rebuild && !r->modeDirty && CanRest(r->main.get());
    for (auto& f : r->followers) ready = ready && CanRest(f.get());
    if (!ready) {
      if (r->rb->resting_)
        restChanges[kept++] = r;
      else
        r->restListed = false;
      continue;
    }
    r->restListed = false;
    SetBodyResting(r->main.get(), true);
    for (auto& f : r->followers) SetBodyResting(f.get(), true);
  }
  restChanges.resize(kept);
}

void PhysicsWorld::Impl::SetBodyResting(BodyRec* b, bool resting) {
  if (b->resting == resting) return;
  b->resting = resting;
  polledDirty = true;
  moversDirty = true;
  jointsDirty = true;
  if (!resting) ParkDynamic(b, false);
  if (b->inWorld && b->mode == BodyMode::Dynamic && resting && b->bt->getActivationState() == ISLAND_SLEEPING)
    ParkDynamic(b, true);
  if (!b->inWorld || (b->mode != BodyMode::Kinematic && b->mode != BodyMode::InternalKinematic)) return;
  // Asleep, a kinematic body keeps its bounds and pairs but is neither refreshed nor tested
  // against other sleepers and static colliders; awake, it never sleeps by itself.
  b->bt->forceActivationState(resting ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
  world.SetParked(b->bt.get(), resting);
}

bool PhysicsWorld::Impl::JointIdle(const JointRec& jr) {
  // Both its bodies rest, each kinematic or parked (static to Bullet): Bullet solves nothing.
  return jr.a->resting && jr.b->resting && (jr.a->mode != BodyMode::Dynamic || jr.a->parked) &&
         (jr.b->mode != BodyMode::Dynamic || jr.b->parked);
}

void PhysicsWorld::Impl::ParkDynamic(BodyRec* b, bool park) {
  if (b->parked == park) return;
  b->parked = park;
  parkedCount += park ? 1 : -1;
  jointsDirty = true;
  btRigidBody* bt = b->bt.get();
  if (park) {
    // No mass makes it static (Bullet's own rule): out of the island pass, and a body it lies on
    // or under that is solved meanwhile meets it as a fixed one. Its world inertia is kept.
    bt->setMassProps(0.0f, btVector3(0, 0, 0));
    bt->setUserIndex3(1);  // the step's wake pass reads it off Bullet's object
    world.SetParked(bt, true);
    return;
  }
  bt->setUserIndex3(0);
  if (b->mode != BodyMode::Dynamic) return;  // its mode was applied again since
  SetDynamicMass(b);                         // as ApplyMode gave them: the same bits
  if (b->inWorld) world.SetParked(bt, false);
}

void PhysicsWorld::Impl::UnparkJointed(BodyRec* b, bool touched) {
  // The body and every parked body jointed to it, as Bullet's island would hold them.
  unparkScratch.clear();
  unparkScratch.push_back(b);
  ParkDynamic(b, false);
  for (size_t i = 0; i < unparkScratch.size(); ++i) {
    BodyRec* x = unparkScratch[i];
    if (touched) x->unparkedStep = steps;
    for (JointRec* jr : jointList) {
      if (!jr->bt) continue;
      BodyRec* other = jr->a == x ? jr->b : jr->b == x ? jr->a : nullptr;
      if (!other || !other->parked) continue;
      ParkDynamic(other, false);
      unparkScratch.push_back(other);
    }
  }
  for (JointRec* jr : jointList) {
    if (!jr->bt || !jr->parked || JointIdle(*jr)) continue;
    world.addConstraint(jr->bt.get(), true);
    jr->parked = false;
  }
}

// Before the step's islands: Bullet would join a parked body to an awake one through a
// broadphase pair or a predictive contact (and so to what an awake island reaches), and wake it;
// a kinematic body awake in contact with one wakes it once the islands are built. Those bodies
// are given back to Bullet, with the ones jointed to them, for Bullet to wake as it would.
void PhysicsWorld::Impl::WakeParked() {
  if (parkedCount == 0) return;
  const auto rec = [](const btCollisionObject* o) { return static_cast<BodyRec*>(o->getUserPointer()); };
  const auto isParked = [](const btCollisionObject* o) { return o->getUserIndex3() == 1; };
  const auto wakes = [&](const btCollisionObject* o) {
    const BodyRec* r = rec(o);
    if (r && r->unparkedStep == steps) return true;
    const int s = o->getActivationState();
    return s == ACTIVE_TAG || s == DISABLE_DEACTIVATION;
  };
  // `o` parked, `other` not: does Bullet's union join them into an awake island?
  const auto joins = [&](const btCollisionObject* o, const btCollisionObject* other) {
    return !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) && other->mergesSimulationIslands() &&
           wakes(other);
  };
  btOverlappingPairCache* cache = world.getPairCache();
  const btAlignedObjectArray<btPersistentManifold*>& predictive = world.PredictiveManifolds();
  // The pairs and predictive contacts join a parked body only to an awake dynamic one (Bullet's
  // dynamic bodies are our dynamic ones not parked), or to one given back in this pass: with no
  // dynamic body awake, the first walk would find nothing, and so none follows.
  bool anyAwake = false;
  for (size_t i = 0; i < dynamicOrder.size() && !anyAwake; ++i) {
    const BodyRec* b = dynamicOrder[i];
    if (b->parked || !b->inWorld) continue;
    const int s = b->raw->getActivationState();
    anyAwake = s == ACTIVE_TAG || s == DISABLE_DEACTIVATION;
  }
  for (bool more = anyAwake; more && parkedCount > 0;) {
    more = false;
    const int n = cache->getNumOverlappingPairs();
    btBroadphasePair* pairs = n ? cache->getOverlappingPairArrayPtr() : nullptr;
    for (int i = 0; i < n; ++i) {
      const auto* o0 = static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
      const auto* o1 = static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
      const bool p0 = isParked(o0);
      if (p0 == isParked(o1)) continue;
      if (p0 ? joins(o0, o1) : joins(o1, o0)) {
        UnparkJointed(rec(p0 ? o0 : o1), true);
        more = true;
      }
    }
    for (int i = 0; i < predictive.size(); ++i) {
      const btCollisionObject *o0 = predictive[i]->getBody0(), *o1 = predictive[i]->getBody1();
      const bool p0 = isParked(o0);
      if (p0 == isParked(o1)) continue;
      const btCollisionObject* other = p0 ? o1 : o0;
      if (!other->isStaticOrKinematicObject() && wakes(other)) {
        UnparkJointed(rec(p0 ? o0 : o1), true);
        more = true;
      }
    }
  }
  if (parkedCount == 0) return;
  btDispatcher* d = world.getDispatcher();
  for (int i = 0, n = d->getNumManifolds(); i < n; ++i) {
    const btPersistentManifold* m = d->getManifoldByIndexInternal(i);
    const btCollisionObject *o0 = m->getBody0(), *o1 = m->getBody1();
    const bool p0 = isParked(o0);
    if (p0 == isParked(o1)) continue;
    const btCollisionObject* other = p0 ? o1 : o0;
    if (other->isKinematicObject() && other->getActivationState() != ISLAND_SLEEPING && other->hasContactResponse())
      UnparkJointed(rec(p0 ? o0 : o1), false);
  }
}

void PhysicsWorld::Impl::ListRest(RbRec* r) {
  if (r->restListed) return;
  r->restListed = true;
  restChanges.push_back(r);
}

void PhysicsWorld::Impl::ListRequests(RbRec* r) {
  if (r->requestsListed) return;
  r->requestsListed = true;
  requests.push_back(r);
}

void PhysicsWorld::Impl::KeepPrev(BodyRec* b) {
  // Dynamic solid bodies are not swept, so their pose after a step is only taken when it is
  // about to change: until then Bullet's pose is that pose.
  if (b->prevStep == steps || b->mode == BodyMode::Static) return;
  b->prevStep = steps;
  b->prev = b->bt->getWorldTransform();
}

void PhysicsWorld::Impl::ListTeleport(RbRec* r) {
  if (r->teleportListed) return;
  r->teleportListed = true;
  teleports.push_back(r);
}

void PhysicsWorld::Impl::WriteBack() {
  // Parents first: a body's chain is final once its own pose is written (or skipped). So the
  // pose cache may serve the parents' poses: an object's pose is only cached once every body
  // above it has been written (a body is never an ancestor of one before it in this order).
  poses.Begin(dynamicOrder.size());
  for (size_t i = 0, n = dynamicOrder.size(); i < n; ++i) {
    if (i + 8 < n) PrefetchRecord(dynamicOrder[i + 8]);
    if (i + 4 < n) PrefetchSpan(&dynamicOrder[i + 4]->object->transform(), sizeof(Transform) + 16);
    BodyRec* b = dynamicOrder[i];
    btRigidBody* bt = b->raw;
    if (b->resting) {
      if (!bt->isActive()) continue;
      // Bullet woke it (a body ran into it): it moves, so it takes part again.
      b->rb->rb->resting_ = false;
      b->rb->restListed = false;
      restChanges.erase(std::remove(restChanges.begin(), restChanges.end(), b->rb), restChanges.end());
      SetBodyResting(b, false);
      for (auto& f : b->rb->followers) SetBodyResting(f.get(), false);
      b->rb->rb->WakeTied();  // they take part from the next sync on
    }
    // A body with a shorter sleep delay than the world's, once it (or a body tied to it) has
    // moved fast: Bullet counted the step it spent slow (its time since it was last fast), and the
    // body gains the difference.
    if (b->sleepHaste > 0.0f && bt->isActive()) {
      if (!b->hasteArmed && bt->getLinearVelocity().length2() > kHasteArmSpeed * kHasteArmSpeed) ArmHaste(b);
      if (b->hasteArmed && bt->getDeactivationTime() > 0.0f)
        bt->setDeactivationTime(bt->getDeactivationTime() + b->sleepHaste * stepLength);
    }
    const uint64_t v = ChainVersion(b->object);
    if (!bt->isActive() && v == b->chainVersion) {
      // Settled and left where it lies: one that rests by itself does from the next sync on.
      Rigidbody* rb = b->rb ? b->rb->rb : nullptr;
      if (rb && rb->restsWhenAsleep_ && !rb->resting_ && bt->getActivationState() == ISLAND_SLEEPING) {
        rb->resting_ = true;
        ListRest(b->rb);
      }
      continue;
    }
    const btTransform t = bt->getWorldTransform() * b->offsetInv;
    const glm::vec3 worldPos = ToGlm(t.getOrigin());
    const glm::quat worldRot = glm::normalize(ToGlm(t.getRotation()));
    Transform& tr = b->object->transform();
    const uint32_t before = tr.version();
    if (SceneObject* parent = b->object->parent()) {
      glm::vec3 pp, ps;
      glm::quat pq;
      poses.Pose(parent, pp, pq, ps);
      const glm::quat inv = glm::inverse(pq);
      const glm::vec3 safe = glm::vec3(ps.x != 0 ? ps.x : 1, ps.y != 0 ? ps.y : 1, ps.z != 0 ? ps.z : 1);
      tr.SetLocalPosition((inv * (worldPos - pp)) / safe);
      tr.SetLocalRotation(glm::normalize(inv * worldRot));
    } else {
      tr.SetLocalPosition(worldPos);
      tr.SetLocalRotation(worldRot);
    }
    b->chainVersion = v - before + tr.version();
  }
}

void PhysicsWorld::Impl::ArmHaste(BodyRec* b) {
  b->hasteArmed = true;
  Rigidbody* rb = b->rb ? b->rb->rb : nullptr;
  if (!rb) return;
  for (Rigidbody* o = rb->restTie_; o != rb; o = o->restTie_)
    if (auto* r = static_cast<RbRec*>(o->body_); r && r->main && r->main->mode == BodyMode::Dynamic)
      r->main->hasteArmed = true;
}

void PhysicsWorld::Impl::RecordPoses() {
  for (BodyRec* b : movers) {
    if (b->resting) continue;  // where it stands
    b->prev = b->raw->getWorldTransform();
    b->prevStep = steps;
  }
}

}  // namespace engine
