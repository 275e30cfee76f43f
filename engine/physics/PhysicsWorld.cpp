// Registration, building and stepping of the physics world. Contacts and sweeps live in
// PhysicsContacts.cpp, queries in Physics.cpp.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionGroup.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsImpl.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    auto* b0 = static_cast<BodyRec*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
    auto* b1 = static_cast<BodyRec*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
    if (!b0 || !b1) return true;
    return BodiesMayTouch(b0, b1);
  }
};

// Keeps each body's count of broadphase pairs: the pair cache reports every pair it adds or
// drops (also when a body leaves the world).
struct PairCounter : btOverlappingPairCallback {
  static BodyRec* Of(btBroadphaseProxy* p) {
    return static_cast<BodyRec*>(static_cast<btCollisionObject*>(p->m_clientObject)->getUserPointer());
  }
  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) override {
    if (BodyRec* b = Of(p0)) ++b->pairs;
    if (BodyRec* b = Of(p1)) ++b->pairs;
    return nullptr;
  }
  void* removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher*) override {
    if (BodyRec* b = Of(p0)) --b->pairs;
    if (BodyRec* b = Of(p1)) --b->pairs;
    return nullptr;
  }
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy*, btDispatcher*) override {}
};

int Depth(const SceneObject* o) {
  int d = 0;
  for (const SceneObject* p = o->parent(); p; p = p->parent()) ++d;
  return d;
}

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

// A dynamic body's island falls asleep once every body in it has stayed under both speeds
// (m/s, rad/s) for kSleepDelay seconds. Bullet's defaults (0.8 m/s, 1 rad/s, 2 s) are both too
// loose on the way (a body sliding at 0.7 m/s counts as still) and too strict at rest (see
// ApplyMode); a lower speed makes the shorter delay safe.
constexpr float kSleepSpeed = 0.3f;
constexpr float kSleepTurnRate = 1.5f;
constexpr float kSleepDelay = 1.0f;

bool NearlyEqual(const glm::vec3& a, const glm::vec3& b) {
  const glm::vec3 d = glm::abs(a - b);
  const float tol = 1e-5f * (1.0f + glm::max(glm::abs(a.x), glm::max(glm::abs(a.y), glm::abs(a.z))));
  return d.x <= tol && d.y <= tol && d.z <= tol;
}

btTransform MakeTransform(const glm::vec3& p, const glm::quat& q) {
  return btTransform(ToBt(q), ToBt(p));
}

// Pose of a collider's shape origin relative to a body object's unscaled frame.
btTransform RelativePose(const glm::vec3& objPos, const glm::quat& objRot, const Collider& c) {
  glm::vec3 cp, cs;
  glm::quat cr;
  WorldPose(c.gameObject(), cp, cr, cs);
  const glm::vec3 worldCenter = cp + cr * (c.center * cs);
  const glm::quat inv = glm::inverse(objRot);
  return MakeTransform(inv * (worldCenter - objPos), glm::normalize(inv * cr));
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
  if (const SceneObject* p = o->parent()) {
    WorldPose(p, pos, rot, scale);
  } else {
    pos = glm::vec3(0.0f);
    rot = glm::quat(1, 0, 0, 0);
    scale = glm::vec3(1.0f);
  }
  const Transform& t = o->transform();
  pos += rot * (scale * t.localPosition());
  rot = rot * t.localRotation();
  scale *= t.localScale();
}

void PoseCache::Begin(size_t objects) {
  ++stamp_;
  used_ = 0;
  last_ = nullptr;
  // At most half full: a skeleton's chain adds a few ancestors to its bodies.
  size_t want = 64;
  while (want < objects * 4) want *= 2;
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
  if (s.parent >= 0) {
    PoseAt(static_cast<size_t>(s.parent), pos, rot, scale);
  } else {
    pos = glm::vec3(0.0f);
    rot = glm::quat(1, 0, 0, 0);
    scale = glm::vec3(1.0f);
  }
  const Transform& t = s.key->transform();
  pos += rot * (scale * t.localPosition());
  rot = rot * t.localRotation();
  scale *= t.localScale();
  s.pos = pos;
  s.rot = rot;
  s.scale = scale;
  s.posed = true;
}

void StepWorld::saveKinematicState(btScalar timeStep) {
  // Bullet's own loop (over every object: a body may have turned kinematic after it was added),
  // less the bodies not placed in this step or the one before.
  // Each body's second user index counts the steps since we placed it (0: in this step), up to 2.
  const bool sameStep = timeStep == lastStep_;
  lastStep_ = timeStep;
  for (int i = 0; i < m_collisionObjects.size(); ++i) {
    btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i]);
    if (!body || body->getActivationState() == ISLAND_SLEEPING || !body->isKinematicObject()) continue;
    const int still = body->getUserIndex2();
    if (sameStep && still >= 2) continue;
    body->saveKinematicState(timeStep);
    if (still < 2) body->setUserIndex2(still + 1);
  }
}

bool BodiesMayTouch(const BodyRec* a, const BodyRec* b) {
  if (a == b) return false;
  if (a->group && a->group == b->group) return false;
  if (a->mode == BodyMode::Static && b->mode == BodyMode::Static) return false;
  if (!a->trigger && !b->trigger && a->mode != BodyMode::Dynamic && b->mode != BodyMode::Dynamic) return false;
  if (Physics::GetIgnoreLayerCollision(a->layer, b->layer)) return false;
  return true;
}

// ---------------------------------------------------------------------------------------------

PhysicsWorld::Impl::Impl() {
  filter = std::make_unique<PairFilter>();
  world.getPairCache()->setOverlapFilterCallback(filter.get());
  pairCounter = std::make_unique<PairCounter>();
  world.getPairCache()->setInternalGhostPairCallback(pairCounter.get());
  world.setForceUpdateAllAabbs(false);
  // A moving body's broadphase volume reaches ahead along its way by its own half size, so a
  // walking limb or a flying arrow leaves it every few steps instead of every step (each leave is
  // a tree update and two pair searches).
  broadphase.m_prediction = 1.0f;
  world.setGravity(ToBt(Physics::gravity()));
  gDeactivationTime = kSleepDelay;  // Bullet keeps it for all worlds; every world wants the same
}

PhysicsWorld::Impl::~Impl() {
  for (auto& [j, jr] : joints)
    if (jr->bt) world.removeConstraint(jr->bt.get());
  for (BodyRec* b : bodies)
    if (b->inWorld) world.removeRigidBody(b->bt.get());
  world.getPairCache()->setInternalGhostPairCallback(nullptr);
  for (auto& [c, e] : entries) const_cast<Collider*>(c)->world_ = nullptr, const_cast<Collider*>(c)->entry_ = nullptr;
  for (auto& [r, rec] : rbs) const_cast<Rigidbody*>(r)->world_ = nullptr, const_cast<Rigidbody*>(r)->body_ = nullptr;
  for (auto& [j, jr] : joints) const_cast<Joint*>(j)->world_ = nullptr, const_cast<Joint*>(j)->record_ = nullptr;
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

// ---- registration ----

RbRec* PhysicsWorld::Impl::FindOwner(const Collider* c, const Rigidbody* skip) const {
  for (const SceneObject* o = c->gameObject(); o; o = o->parent()) {
    for (auto& comp : o->components()) {
      auto* rb = dynamic_cast<Rigidbody*>(comp.get());
      if (!rb || rb == skip) continue;
      auto it = rbs.find(rb);
      if (it != rbs.end()) return it->second.get();
    }
  }
  return nullptr;
}

void PhysicsWorld::Impl::Attach(ColliderEntry* e, RbRec* owner) {
  e->owner = owner;
  e->body = nullptr;
  if (owner) {
    owner->attached.push_back(e);
    DestroyRbBodies(*owner);
    if (!owner->rebuild) {
      owner->rebuild = true;
    }
    pendingRb.push_back(owner);
  } else {
    pendingStatic.push_back(e);
  }
}

void PhysicsWorld::Impl::Detach(ColliderEntry* e) {
  if (RbRec* o = e->owner) {
    o->attached.erase(std::remove(o->attached.begin(), o->attached.end(), e), o->attached.end());
    DestroyRbBodies(*o);
    o->rebuild = true;
    pendingRb.push_back(o);
  } else {
    DestroyStatic(e->c);
    pendingStatic.erase(std::remove(pendingStatic.begin(), pendingStatic.end(), e), pendingStatic.end());
  }
  e->owner = nullptr;
  e->body = nullptr;
}

void PhysicsWorld::Impl::AddCollider(Collider* c) {
  if (entries.count(c)) return;
  auto e = std::make_unique<ColliderEntry>();
  e->c = c;
  e->serial = nextSerial++;
  ColliderEntry* raw = e.get();
  entries.emplace(c, std::move(e));
  c->entry_ = raw;
  Attach(raw, FindOwner(c, nullptr));
}

void PhysicsWorld::Impl::RemoveCollider(Collider* c) {
  auto it = entries.find(c);
  if (it == entries.end()) return;
  ColliderEntry* e = it->second.get();
  Detach(e);
  PurgePairs(e);
  e->c = nullptr;
  graveyard.push_back(std::move(it->second));
  entries.erase(it);
  c->entry_ = nullptr;
  c->world_ = nullptr;
}

void PhysicsWorld::Impl::AddRigidbody(Rigidbody* rb) {
  if (rbs.count(rb)) return;
  auto r = std::make_unique<RbRec>();
  r->rb = rb;
  RbRec* raw = r.get();
  rbs.emplace(rb, std::move(r));
  rb->body_ = raw;
  pendingRb.push_back(raw);
  ListRequests(raw);  // set before it was enabled
  if (rb->teleportPending_) ListTeleport(raw);
  // Colliders below may now belong to this body instead of a farther one (or none).
  rb->gameObject()->Visit(true, [&](SceneObject& o) {
    for (auto& comp : o.components()) {
      auto* c = dynamic_cast<Collider*>(comp.get());
      if (!c || !c->entry_) continue;
      auto* e = static_cast<ColliderEntry*>(c->entry_);
      RbRec* owner = FindOwner(c, nullptr);
      if (owner != e->owner) {
        Detach(e);
        Attach(e, owner);
      }
    }
    return true;
  });
}

void PhysicsWorld::Impl::RemoveRigidbody(Rigidbody* rb) {
  auto it = rbs.find(rb);
  if (it == rbs.end()) return;
  RbRec* r = it->second.get();
  DestroyRbBodies(*r);
  std::vector<ColliderEntry*> moved = r->attached;
  r->attached.clear();
  for (ColliderEntry* e : moved) {
    e->owner = nullptr;
    e->body = nullptr;
    Attach(e, FindOwner(e->c, rb));
  }
  pendingRb.erase(std::remove(pendingRb.begin(), pendingRb.end(), r), pendingRb.end());
  pendingMode.erase(std::remove(pendingMode.begin(), pendingMode.end(), r), pendingMode.end());
  requests.erase(std::remove(requests.begin(), requests.end(), r), requests.end());
  teleports.erase(std::remove(teleports.begin(), teleports.end(), r), teleports.end());
  rbs.erase(it);
  rb->body_ = nullptr;
  rb->world_ = nullptr;
}

void PhysicsWorld::Add(Collider* c) {
  c->world_ = this;
  impl_->AddCollider(c);
}
void PhysicsWorld::Remove(Collider* c) {
  impl_->RemoveCollider(c);
}
void PhysicsWorld::Add(Rigidbody* rb) {
  rb->world_ = this;
  impl_->AddRigidbody(rb);
}
void PhysicsWorld::Remove(Rigidbody* rb) {
  impl_->RemoveRigidbody(rb);
}

void PhysicsWorld::Add(Joint* j) {
  if (impl_->joints.count(j)) return;
  auto jr = std::make_unique<JointRec>();
  jr->j = j;
  j->world_ = this;
  j->record_ = jr.get();
  impl_->jointList.push_back(jr.get());
  impl_->joints.emplace(j, std::move(jr));
}

void PhysicsWorld::Remove(Joint* j) {
  auto it = impl_->joints.find(j);
  if (it == impl_->joints.end()) return;
  JointRec* jr = it->second.get();
  if (jr->bt) impl_->world.removeConstraint(jr->bt.get());
  auto& jl = impl_->jointList;
  jl.erase(std::remove(jl.begin(), jl.end(), jr), jl.end());
  impl_->joints.erase(it);
  j->world_ = nullptr;
  j->record_ = nullptr;
}

void PhysicsWorld::Touch(Rigidbody* rb) {
  auto* r = static_cast<RbRec*>(rb->body_);
  if (!r) return;
  if (!r->modeDirty) {
    r->modeDirty = true;
    impl_->pendingMode.push_back(r);
  }
}

// ---- building ----

void PhysicsWorld::Impl::SetBounds(BodyRec* b) {
  btVector3 aabbMin, aabbMax;
  b->shape->getAabb(btTransform::getIdentity(), aabbMin, aabbMax);
  b->localCenter = (aabbMin + aabbMax) * 0.5f;
  b->localHalf = (aabbMax - aabbMin) * 0.5f;
  const btVector3& half = b->localHalf;
  // A mover that goes less than this in a step cannot skip a collider 0.1 thick or more
  // (it would have to clear the collider and its own thinnest size): no sweep needed.
  const float thinnest = std::max(1e-3f, std::min(half.x(), std::min(half.y(), half.z())));
  b->sweepThreshold = 0.1f + 2.0f * thinnest;
  b->ccdThreshold = thinnest;
}

std::unique_ptr<BodyRec> PhysicsWorld::Impl::MakeBody(SceneObject* object, const std::vector<ColliderEntry*>& cols,
                                                      BodyMode mode, bool trigger, RbRec* rb) {
  auto b = std::make_unique<BodyRec>();
  b->object = object;
  b->mode = mode;
  b->trigger = trigger;
  b->rb = rb;
  b->colliders = cols;
  b->layer = object->layer();
  b->group = object->GetComponentInParent<CollisionGroup>();
  b->depth = Depth(object);
  glm::vec3 op, os;
  glm::quat oq;
  WorldPose(object, op, oq, os);
  b->builtScale = os;
  b->chainVersion = ChainVersion(object);

  for (size_t i = 0; i < cols.size(); ++i) {
    ColliderEntry* e = cols[i];
    const Collider& c = *e->c;
    e->body = b.get();
    e->child = static_cast<int>(i);
    e->trigger = c.isTrigger;
    e->center = c.center;
    e->params = ShapeParams(c);
    e->revision = c.shapeRevision();
    e->objVersion = c.gameObject()->transform().version();
    e->parentAtBuild = c.gameObject()->parent();
  }
  if (cols.size() == 1) {
    const ColliderEntry* e = cols[0];
    b->single = e->c;
    b->singleParent = e->parentAtBuild;
    b->singleParams = e->params;
    b->singleCenter = e->center;
    b->singleRevision = e->revision;
    b->singleObjVersion = e->objVersion;
    b->singleTrigger = e->trigger;
    b->singleOwnObject = e->c->gameObject() == object;
  }
  if (cols.size() == 1) {
    const Collider& c = *cols[0]->c;
    glm::vec3 cp, cs;
    glm::quat cq;
    WorldPose(c.gameObject(), cp, cq, cs);
    cols[0]->scale = cs;
    b->shape = MakeShape(c, cs);
    b->offset = RelativePose(op, oq, c);
  } else {
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(cols.size()));
    for (ColliderEntry* e : cols) {
      glm::vec3 cp, cs;
      glm::quat cq;
      WorldPose(e->c->gameObject(), cp, cq, cs);
      e->scale = cs;
      auto child = MakeShape(*e->c, cs);
      compound->addChildShape(RelativePose(op, oq, *e->c), child.get());
      b->childShapes.push_back(std::move(child));
    }
    b->shape = std::move(compound);
  }
  b->offsetInv = b->offset.inverse();
  b->motionDisc = b->shape->getAngularMotionDisc();

  b->compound = b->shape->isCompound();
  SetBounds(b.get());

  btRigidBody::btRigidBodyConstructionInfo ci(0.0f, nullptr, b->shape.get(), btVector3(0, 0, 0));
  ci.m_startWorldTransform = MakeTransform(op, oq) * b->offset;
  ci.m_friction = 0.6f;
  ci.m_restitution = 0.0f;
  b->bt = std::make_unique<btRigidBody>(ci);
  b->raw = b->bt.get();
  b->bt->setUserPointer(b.get());
  b->prev = b->bt->getWorldTransform();
  b->prevStep = steps;
  b->builtStep = steps;
  return b;
}

void PhysicsWorld::Impl::ApplyMode(BodyRec* b) {
  btRigidBody* bt = b->bt.get();
  int flags = bt->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                          btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (b->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  Rigidbody* rb = b->rb ? b->rb->rb : nullptr;
  b->continuous = rb && rb->collisionDetectionMode == CollisionDetectionMode::Continuous;
  switch (b->mode) {
    case BodyMode::Static:
      flags |= btCollisionObject::CF_STATIC_OBJECT;
      bt->setMassProps(0.0f, btVector3(0, 0, 0));
      break;
    case BodyMode::InternalKinematic:
    case BodyMode::Kinematic:
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
      bt->setMassProps(0.0f, btVector3(0, 0, 0));
      break;
    case BodyMode::Dynamic: {
      btVector3 inertia(0, 0, 0);
      const float m = rb ? rb->mass() : 1.0f;
      b->shape->calculateLocalInertia(m, inertia);
      bt->setMassProps(m, inertia);
      break;
    }
  }
  bt->setCollisionFlags(flags);
  bt->setFlags(bt->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  bt->updateInertiaTensor();
  if (b->mode == BodyMode::Dynamic && rb) {
    bt->setDamping(1.0f - std::exp(-std::max(0.0f, rb->drag)), 1.0f - std::exp(-std::max(0.0f, rb->angularDrag)));
    bt->setAngularFactor(rb->freezeRotation ? 0.0f : 1.0f);
    if (rb->collisionDetectionMode == CollisionDetectionMode::Continuous) {
      bt->setCcdMotionThreshold(b->ccdThreshold);
      bt->setCcdSweptSphereRadius(b->ccdThreshold * 0.8f);
    } else {
      bt->setCcdMotionThreshold(0.0f);
    }
    // Bullet's default turn rate (1 rad/s) kept a ragdoll at rest awake for good: the small
    // torso parts of a body lying on the ground flick past it every few steps while nothing
    // moves by more than a centimetre (and a limb at the edge of a trigger keeps leaving and
    // entering it).
    bt->setSleepingThresholds(kSleepSpeed, kSleepTurnRate);
    bt->forceActivationState(ACTIVE_TAG);
    bt->setDeactivationTime(0.0f);
  } else {
    bt->setLinearVelocity(btVector3(0, 0, 0));
    bt->setAngularVelocity(btVector3(0, 0, 0));
    if (b->mode == BodyMode::Static)
      bt->forceActivationState(ISLAND_SLEEPING);
    else
      bt->forceActivationState(DISABLE_DEACTIVATION);
  }
}

void PhysicsWorld::Impl::AddToWorld(BodyRec* b) {
  if (b->inWorld) return;
  ApplyMode(b);
  world.addRigidBody(b->bt.get(), static_cast<int>(LayerMask::Bit(b->layer)),
                     static_cast<int>(Physics::CollisionMask(b->layer)));
  Rigidbody* rb = b->rb ? b->rb->rb : nullptr;
  const bool gravity = b->mode == BodyMode::Dynamic && rb && rb->useGravity();
  b->bt->setGravity(gravity ? ToBt(Physics::gravity()) : btVector3(0, 0, 0));
  b->bt->setInterpolationWorldTransform(b->bt->getWorldTransform());
  b->bt->setUserIndex2(0);  // placed: see StepWorld
  b->proxy = b->bt->getBroadphaseHandle();
  b->inWorld = true;
}

void PhysicsWorld::Impl::RemoveFromWorld(BodyRec* b) {
  if (!b->inWorld) return;
  world.removeRigidBody(b->bt.get());
  b->proxy = nullptr;
  b->inWorld = false;
}

void PhysicsWorld::Impl::Unlist(BodyRec* b) {
  bodies.erase(std::remove(bodies.begin(), bodies.end(), b), bodies.end());
  dynamicOrder.erase(std::remove(dynamicOrder.begin(), dynamicOrder.end(), b), dynamicOrder.end());
  movers.erase(std::remove(movers.begin(), movers.end(), b), movers.end());
  moversDirty = true;
}

void PhysicsWorld::Impl::DropJointsOf(BodyRec* b) {
  for (JointRec* jr : jointList) {
    if (jr->a != b && jr->b != b) continue;
    if (jr->bt) world.removeConstraint(jr->bt.get());
    jr->bt.reset();
    jr->a = jr->b = nullptr;
  }
}

void PhysicsWorld::Impl::DestroyBody(BodyRec* b) {
  DropJointsOf(b);
  RemoveFromWorld(b);
  Unlist(b);
  for (ColliderEntry* e : b->colliders)
    if (e->body == b) e->body = nullptr;
}

void PhysicsWorld::Impl::DestroyRbBodies(RbRec& r) {
  if (r.main) {
    BodyRec* m = r.main.get();
    if (m->builtStep != steps) {  // it went through a step: a rebuilt body sweeps on from there
      KeepPrev(m);
      r.prev = m->prev;
      r.hasPrev = true;
    }
    DestroyBody(m);
    r.main.reset();
  }
  for (auto& f : r.followers) DestroyBody(f.get());
  r.followers.clear();
}

void PhysicsWorld::Impl::DestroyStatic(const Collider* c) {
  auto it = statics.find(c);
  if (it == statics.end()) return;
  DestroyBody(it->second.get());
  statics.erase(it);
}

void PhysicsWorld::Impl::BuildRb(RbRec& r) {
  DestroyRbBodies(r);
  r.rebuild = false;
  r.modeDirty = false;
  Rigidbody* rb = r.rb;
  std::vector<ColliderEntry*> solids, triggers;
  for (ColliderEntry* e : r.attached) (e->c->isTrigger ? triggers : solids).push_back(e);
  const BodyMode mode = rb->isKinematic() ? BodyMode::Kinematic : BodyMode::Dynamic;
  if (!solids.empty()) {
    r.main = MakeBody(rb->gameObject(), solids, mode, false, &r);
    for (ColliderEntry* t : triggers)
      r.followers.push_back(MakeBody(t->c->gameObject(), {t}, BodyMode::InternalKinematic, true, nullptr));
  } else if (!triggers.empty()) {
    r.main = MakeBody(rb->gameObject(), triggers, mode, true, &r);
  }
  if (r.main) {
    AddToWorld(r.main.get());
    bodies.push_back(r.main.get());
    if (mode == BodyMode::Dynamic) {
      orderDirty = true;
      ListRequests(&r);  // kept while it was kinematic or not built
    }
    if (r.hasPrev) r.main->prev = r.prev;  // keep sweeping across rebuilds (a growing arrow)
  }
  moversDirty = true;
  for (auto& f : r.followers) {
    AddToWorld(f.get());
    bodies.push_back(f.get());
  }
}

void PhysicsWorld::Impl::BuildStatic(ColliderEntry* e) {
  if (!e->c || e->owner) return;
  DestroyStatic(e->c);
  auto b = MakeBody(e->c->gameObject(), {e}, BodyMode::Static, e->c->isTrigger, nullptr);
  BodyRec* raw = b.get();
  statics.emplace(e->c, std::move(b));
  AddToWorld(raw);
  bodies.push_back(raw);
}

void PhysicsWorld::Impl::BuildJoint(JointRec& jr) {
  if (jr.bt) return;
  Joint* j = jr.j;
  Rigidbody* other = j->connectedBody.get();
  Rigidbody* mine = j->gameObject()->GetComponent<Rigidbody>();
  if (!other || !mine || !j->configured) return;
  auto ia = rbs.find(mine);
  auto ib = rbs.find(other);
  if (ia == rbs.end() || ib == rbs.end()) return;
  BodyRec* a = ia->second->main.get();
  BodyRec* b = ib->second->main.get();
  if (!a || !b || !a->inWorld || !b->inWorld || a == b) return;
  glm::vec3 pa, sa, pb, sb;
  glm::quat qa, qb;
  WorldPose(a->object, pa, qa, sa);
  WorldPose(b->object, pb, qb, sb);
  const btTransform fa = a->offsetInv * MakeTransform(j->anchor * sa, j->LocalFrame());
  const btTransform fb = b->offsetInv * MakeTransform(j->connectedAnchor * sb, j->connectedFrame);
  if (j->jointKind() == JointKind::ConeTwist) {
    auto* cj = static_cast<ConeTwistJoint*>(j);
    auto c = std::make_unique<btConeTwistConstraint>(*a->bt, *b->bt, fa, fb);
    c->setLimit(glm::radians(cj->swingSpan1), glm::radians(cj->swingSpan2), glm::radians(cj->twistSpan), 0.9f, 0.3f,
                1.0f);
    jr.bt = std::move(c);
  } else {
    auto* hj = static_cast<HingeJoint*>(j);
    auto h = std::make_unique<btHingeConstraint>(*a->bt, *b->bt, fa, fb, false);
    h->setLimit(glm::radians(hj->lowerLimit), glm::radians(hj->upperLimit), 0.9f, 0.3f, 1.0f);
    jr.bt = std::move(h);
  }
  jr.a = a;
  jr.b = b;
  world.addConstraint(jr.bt.get(), true);
}

bool PhysicsWorld::Impl::CheckEdits(const BodyRec* b) {
  if (b->object->layer() != b->layer) return true;
  if (const Collider* c = b->single) {
    if (c->isTrigger != b->singleTrigger || c->center != b->singleCenter || c->shapeRevision() != b->singleRevision ||
        ShapeParams(*c) != b->singleParams)
      return true;
    const SceneObject* o = c->gameObject();
    if (o->parent() != b->singleParent) return true;
    return !b->singleOwnObject && o->transform().version() != b->singleObjVersion;
  }
  for (ColliderEntry* e : b->colliders) {
    const Collider* c = e->c;
    if (!c) return true;
    if (c->isTrigger != e->trigger || c->center != e->center || ShapeParams(*c) != e->params ||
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

void PhysicsWorld::Impl::Sync(bool forQuery) {
  // Settings changed: refresh every body's filter and gravity.
  if (settingsRevision != Physics::settingsRevision()) {
    settingsRevision = Physics::settingsRevision();
    world.setGravity(ToBt(Physics::gravity()));
    for (BodyRec* b : bodies) {
      RemoveFromWorld(b);
      AddToWorld(b);
    }
  }
  // Structure: bodies whose colliders or Rigidbody changed.
  for (size_t i = 0; i < pendingRb.size(); ++i) {
    RbRec* r = pendingRb[i];
    if (r->rebuild || !r->main) BuildRb(*r);
  }
  pendingRb.clear();
  for (size_t i = 0; i < pendingStatic.size(); ++i) BuildStatic(pendingStatic[i]);
  pendingStatic.clear();

  // Edits of shape fields, trigger flags, layers and scale; poses. No transform changes in
  // this pass, so the bodies of one skeleton share their ancestors' poses and versions.
  poses.Begin(bodies.size());
  for (size_t i = 0, n = bodies.size(); i < n; ++i) {
    if (i + 8 < n) PrefetchRecord(bodies[i + 8]);
    if (i + 4 < n) PrefetchEditCheck(bodies[i + 4]);
    BodyRec* b = bodies[i];
    bool rebuild = CheckEdits(b);
    const uint64_t v = rebuild ? 0 : poses.Chain(b->object);
    if (!rebuild && v != b->chainVersion) {
      glm::vec3 p, s;
      glm::quat q;
      poses.Pose(b->object, p, q, s);
      if (!NearlyEqual(s, b->builtScale) && !Resize(b, p, q, s)) {
        rebuild = true;
      } else {
        b->chainVersion = v;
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
          if (forQuery) world.updateSingleAabb(b->bt.get());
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
  for (size_t i = 0; i < pendingRb.size(); ++i)
    if (pendingRb[i]->rebuild) BuildRb(*pendingRb[i]);
  pendingRb.clear();
  for (size_t i = 0; i < pendingStatic.size(); ++i) BuildStatic(pendingStatic[i]);
  pendingStatic.clear();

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
    b->chainVersion = ChainVersion(b->object);
    AddToWorld(b);
  }
  pendingMode.clear();

  for (JointRec* jr : jointList)
    if (!jr->bt) BuildJoint(*jr);

  if (orderDirty) {
    dynamicOrder.clear();
    for (BodyRec* b : bodies)
      if (b->mode == BodyMode::Dynamic) dynamicOrder.push_back(b);
    std::stable_sort(dynamicOrder.begin(), dynamicOrder.end(),
                     [](const BodyRec* x, const BodyRec* y) { return x->depth < y->depth; });
    orderDirty = false;
  }
  if (moversDirty) {
    movers.clear();
    for (BodyRec* b : bodies)
      if (b->mode != BodyMode::Static && (b->mode != BodyMode::Dynamic || b->trigger) && b->inWorld &&
          !b->colliders.empty())
        movers.push_back(b);
    moversDirty = false;
  }
  // Velocities and forces kept for bodies that were not dynamic and built when they were set.
  for (RbRec* r : requests) {
    r->requestsListed = false;
    if (r->main && r->main->inWorld && r->main->mode == BodyMode::Dynamic) ApplyRequests(*r);
  }
  requests.clear();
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
  // Parents first: a body's chain is final once its own pose is written (or skipped).
  for (size_t i = 0, n = dynamicOrder.size(); i < n; ++i) {
    if (i + 8 < n) PrefetchRecord(dynamicOrder[i + 8]);
    if (i + 4 < n) PrefetchSpan(&dynamicOrder[i + 4]->object->transform(), sizeof(Transform) + 16);
    BodyRec* b = dynamicOrder[i];
    btRigidBody* bt = b->raw;
    const uint64_t v = ChainVersion(b->object);
    if (!bt->isActive() && v == b->chainVersion) continue;
    const btTransform t = bt->getWorldTransform() * b->offsetInv;
    const glm::vec3 worldPos = ToGlm(t.getOrigin());
    const glm::quat worldRot = glm::normalize(ToGlm(t.getRotation()));
    Transform& tr = b->object->transform();
    const uint32_t before = tr.version();
    if (SceneObject* parent = b->object->parent()) {
      glm::vec3 pp, ps;
      glm::quat pq;
      WorldPose(parent, pp, pq, ps);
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

void PhysicsWorld::Impl::RecordPoses() {
  for (BodyRec* b : movers) {
    b->prev = b->raw->getWorldTransform();
    b->prevStep = steps;
  }
}

void PhysicsWorld::Impl::Step(float dt) {
  Sync(false);
  if (dt > 0.0f) world.stepSimulation(dt, 0);
  ++steps;
  WriteBack();
}

// ---- PhysicsWorld ----

void PhysicsWorld::OnFixedStep(float dt) {
  if (Physics::autoSimulation) Simulate(dt);
}

void PhysicsWorld::Simulate(float dt) {
  if (impl_->delivering) {
    Log::Warning("PHYSICS: Simulate called from a physics callback is ignored");
    return;
  }
  impl_->Step(dt);
  impl_->Sweep();
  impl_->RecordPoses();
  impl_->GatherContacts();
  impl_->Deliver(*this);
}

void PhysicsWorld::SyncTransforms() {
  impl_->Sync(true);
}

int PhysicsWorld::bodyCount() const {
  return static_cast<int>(impl_->bodies.size());
}

int PhysicsWorld::awakeDynamicCount() const {
  int n = 0;
  for (BodyRec* b : impl_->dynamicOrder)
    if (b->bt->isActive()) ++n;
  return n;
}

int64_t PhysicsWorld::stepCount() const {
  return impl_->steps;
}

uint64_t PhysicsWorld::ColliderSerial(const Collider* c) const {
  auto* e = static_cast<ColliderEntry*>(c ? c->entry_ : nullptr);
  return e ? e->serial : 0;
}

void PhysicsWorld::NoteTeleport(Rigidbody* rb) {
  if (auto* r = static_cast<RbRec*>(rb->body_)) impl_->ListTeleport(r);
}

void PhysicsWorld::ForwardRequests(Rigidbody* rb) {
  auto* r = static_cast<RbRec*>(rb->body_);
  if (!r) return;
  if (!r->main || r->rebuild || r->modeDirty || !r->main->inWorld || r->main->mode != BodyMode::Dynamic) {
    impl_->ListRequests(r);
    return;
  }
  impl_->ApplyRequests(*r);
}

glm::vec3 PhysicsWorld::Velocity(const Rigidbody* rb, bool angular) const {
  auto* r = static_cast<RbRec*>(rb->body_);
  const glm::vec3 pending = angular ? rb->pendingDw_ : rb->pendingDv_;
  const bool set = angular ? rb->angularVelocitySet_ : rb->velocitySet_;
  const glm::vec3 stored = angular ? rb->angularVelocity_ : rb->velocity_;
  if (!r || !r->main || set || r->main->mode != BodyMode::Dynamic) return stored + pending;
  const btVector3 v = angular ? r->main->bt->getAngularVelocity() : r->main->bt->getLinearVelocity();
  return ToGlm(v) + pending;
}

bool PhysicsWorld::IsSleeping(const Rigidbody* rb) const {
  auto* r = static_cast<RbRec*>(rb->body_);
  if (!r || !r->main || r->main->mode != BodyMode::Dynamic) return false;
  return r->main->bt->getActivationState() == ISLAND_SLEEPING;
}

glm::vec3 PhysicsWorld::CenterOfMass(const Rigidbody* rb) const {
  auto* r = static_cast<RbRec*>(rb->body_);
  if (!r || !r->main) return rb->gameObject()->transform().position();
  return ToGlm(r->main->bt->getCenterOfMassPosition());
}

}  // namespace engine
