// Bodies of the physics world: registration of colliders, rigidbodies and joints, and the
// building pass that turns them into Bullet bodies (one per rigidbody with its attached
// colliders, one per free collider), their mode (static, kinematic, dynamic), their bounds
// and sweep thresholds, and the joints between them. Rebuilt when the sync pass finds an edit.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionGroup.h"
#include "engine/physics/Joint.h"
#include "engine/physics/JointRows.h"
#include "engine/physics/PhysicsImpl.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

int Depth(const SceneObject* o) {
  int d = 0;
  for (const SceneObject* p = o->parent(); p; p = p->parent()) ++d;
  return d;
}

// Inserts into a record map through a node kept from an earlier removal, when there is one, so
// that switching bodies on and off in a fight does not go to the heap for map nodes.
template <class Map, class Key, class Value>
void InsertKeepingNodes(Map& map, std::vector<typename Map::node_type>& spare, Key key, Value value) {
  if (spare.empty()) {
    map.emplace(key, std::move(value));
    return;
  }
  auto node = std::move(spare.back());
  spare.pop_back();
  node.key() = key;
  node.mapped() = std::move(value);
  map.insert(std::move(node));
}

}  // namespace

// Pose of a collider's shape origin relative to a body object's unscaled frame.
btTransform RelativePose(const glm::vec3& objPos, const glm::quat& objRot, const Collider& c) {
  glm::vec3 cp, cs;
  glm::quat cr;
  WorldPose(c.gameObject(), cp, cr, cs);
  const glm::vec3 worldCenter = cp + cr * (c.center * cs);
  const glm::quat inv = glm::inverse(objRot);
  return MakeTransform(inv * (worldCenter - objPos), glm::normalize(inv * cr));
}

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
  std::unique_ptr<ColliderEntry> e;
  if (spareEntries.empty()) {
    e = std::make_unique<ColliderEntry>();
  } else {
    e = std::move(spareEntries.back());
    spareEntries.pop_back();
    *e = ColliderEntry{};
  }
  e->c = c;
  e->serial = nextSerial++;
  ColliderEntry* raw = e.get();
  InsertKeepingNodes(entries, spareEntryNodes, c, std::move(e));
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
  auto node = entries.extract(it);
  if (spareEntryNodes.size() < kMaxSpareBodies) spareEntryNodes.push_back(std::move(node));
  c->entry_ = nullptr;
  c->world_ = nullptr;
}

void PhysicsWorld::Impl::AddRigidbody(Rigidbody* rb) {
  if (rbs.count(rb)) return;
  std::unique_ptr<RbRec> r;
  if (spareRbs.empty()) {
    r = std::make_unique<RbRec>();
  } else {
    r = std::move(spareRbs.back());
    spareRbs.pop_back();
    std::vector<std::unique_ptr<BodyRec>> keptFollowers = std::move(r->followers);
    std::vector<ColliderEntry*> keptAttached = std::move(r->attached);
    *r = RbRec{};
    r->followers = std::move(keptFollowers);
    r->attached = std::move(keptAttached);
  }
  r->rb = rb;
  RbRec* raw = r.get();
  InsertKeepingNodes(rbs, spareRbNodes, rb, std::move(r));
  rb->body_ = raw;
  pendingRb.push_back(raw);
  ListRequests(raw);  // set before it was enabled
  if (rb->teleportPending_) ListTeleport(raw);
  if (rb->resting_) ListRest(raw);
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
  std::vector<ColliderEntry*>& moved = movedScratch;
  moved.assign(r->attached.begin(), r->attached.end());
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
  restChanges.erase(std::remove(restChanges.begin(), restChanges.end(), r), restChanges.end());
  auto node = rbs.extract(it);
  if (spareRbs.size() < kMaxSpareBodies) {
    node.mapped()->followers.clear();
    spareRbs.push_back(std::move(node.mapped()));
  }
  node.mapped().reset();
  if (spareRbNodes.size() < kMaxSpareBodies) spareRbNodes.push_back(std::move(node));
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
  impl_->jointsDirty = true;
  impl_->joints.emplace(j, std::move(jr));
}

void PhysicsWorld::Remove(Joint* j) {
  auto it = impl_->joints.find(j);
  if (it == impl_->joints.end()) return;
  JointRec* jr = it->second.get();
  if (jr->bt && !jr->parked) impl_->world.removeConstraint(jr->bt.get());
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
  // A dynamic body that goes less than this in a step cannot pass the middle of a solid 0.1
  // thick or more (the ground is thicker), so the step's contact pushes it back out on the side
  // it came from: Bullet's swept motion is needed only above it.
  b->ccdMotionThreshold = 0.05f + 2.0f * thinnest;
}

void PhysicsWorld::Impl::SetSleepSpeeds(BodyRec* b) {
  const Rigidbody* rb = b->rb ? b->rb->rb : nullptr;
  const float speed = rb && rb->sleepSpeed() > 0.0f ? rb->sleepSpeed() : kSleepSpeed;
  const float turnRate = rb && rb->sleepTurnRate() > 0.0f ? rb->sleepTurnRate() : kSleepTurnRate;
  b->bt->setSleepingThresholds(speed, turnRate);
}

void PhysicsWorld::Impl::RetireBody(std::unique_ptr<BodyRec> b) {
  if (!b || spareBodies.size() >= kMaxSpareBodies) return;
  // In the order the record's own destructor frees them: colliders, shapes, then the body.
  b->colliders.clear();
  b->childShapes.clear();
  b->shape.reset();
  b->bt.reset();
  b->raw = nullptr;
  spareBodies.push_back(std::move(b));
}

std::unique_ptr<BodyRec> PhysicsWorld::Impl::MakeBody(SceneObject* object, std::span<ColliderEntry* const> cols,
                                                      BodyMode mode, bool trigger, RbRec* rb) {
  std::unique_ptr<BodyRec> b;
  if (spareBodies.empty()) {
    b = std::make_unique<BodyRec>();
  } else {
    // A kept record made new: every field as a fresh one has it, its lists keeping their room.
    b = std::move(spareBodies.back());
    spareBodies.pop_back();
    std::vector<ColliderEntry*> keptColliders = std::move(b->colliders);
    std::vector<std::unique_ptr<btCollisionShape>> keptShapes = std::move(b->childShapes);
    *b = BodyRec{};
    b->colliders = std::move(keptColliders);
    b->childShapes = std::move(keptShapes);
  }
  b->object = object;
  b->mode = mode;
  b->trigger = trigger;
  b->rb = rb;
  b->colliders.assign(cols.begin(), cols.end());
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

// A dynamic body's mass and local inertia, from its Rigidbody (1 kg without one).
void PhysicsWorld::Impl::SetDynamicMass(BodyRec* b) {
  btVector3 inertia(0, 0, 0);
  const float m = b->rb ? b->rb->rb->mass() : 1.0f;
  b->shape->calculateLocalInertia(m, inertia);
  b->bt->setMassProps(m, inertia);
}

void PhysicsWorld::Impl::ApplyMode(BodyRec* b) {
  btRigidBody* bt = b->bt.get();
  if (b->parked) b->parked = false, --parkedCount, b->bt->setUserIndex3(0);  // its mass and flags are set afresh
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
    case BodyMode::Dynamic:
      SetDynamicMass(b);
      break;
  }
  bt->setCollisionFlags(flags);
  bt->setFlags(bt->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  bt->updateInertiaTensor();
  if (b->mode == BodyMode::Dynamic && rb) {
    bt->setDamping(1.0f - std::exp(-std::max(0.0f, rb->drag)), 1.0f - std::exp(-std::max(0.0f, rb->angularDrag)));
    bt->setAngularFactor(rb->freezeRotation ? 0.0f : 1.0f);
    if (rb->collisionDetectionMode == CollisionDetectionMode::Continuous) {
      bt->setCcdMotionThreshold(b->ccdMotionThreshold);
      bt->setCcdSweptSphereRadius(b->ccdThreshold * 0.8f);
    } else {
      bt->setCcdMotionThreshold(0.0f);
    }
    // Bullet's default turn rate (1 rad/s) kept a ragdoll at rest awake for good: the small
    // torso parts of a body lying on the ground flick past it every few steps while nothing
    // moves by more than a centimetre (and a limb at the edge of a trigger keeps leaving and
    // entering it).
    SetSleepSpeeds(b);
    bt->forceActivationState(ACTIVE_TAG);
    bt->setDeactivationTime(0.0f);
    b->sleepHaste = rb ? SleepHaste(rb->sleepDelay()) : 0.0f;
    b->solverPasses = rb ? rb->solverPasses() : 0;
    b->hasteArmed = false;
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
  if (b->resting && (b->mode == BodyMode::Kinematic || b->mode == BodyMode::InternalKinematic)) {
    b->bt->forceActivationState(ISLAND_SLEEPING);
    world.SetParked(b->bt.get(), true);
  }
}

void PhysicsWorld::Impl::RemoveFromWorld(BodyRec* b) {
  if (!b->inWorld) return;
  if (b->parked) {
    b->inWorld = false;  // out of Bullet's lists already: only its mass comes back
    ParkDynamic(b, false);
    b->inWorld = true;
  }
  world.ForgetStale(b->bt.get());
  world.removeRigidBody(b->bt.get());
  b->proxy = nullptr;
  b->inWorld = false;
}

void PhysicsWorld::Impl::Unlist(BodyRec* b) {
  bodies.erase(std::remove(bodies.begin(), bodies.end(), b), bodies.end());
  polled.erase(std::remove(polled.begin(), polled.end(), b), polled.end());
  dynamicOrder.erase(std::remove(dynamicOrder.begin(), dynamicOrder.end(), b), dynamicOrder.end());
  movers.erase(std::remove(movers.begin(), movers.end(), b), movers.end());
  moversDirty = true;
}

void PhysicsWorld::Impl::DropJointsOf(BodyRec* b) {
  for (JointRec* jr : jointList) {
    if (jr->a != b && jr->b != b) continue;
    if (jr->bt && !jr->parked) world.removeConstraint(jr->bt.get());
    jr->bt.reset();
    jr->parked = false;
    jointsDirty = true;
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
    RetireBody(std::move(r.main));
  }
  for (auto& f : r.followers) {
    DestroyBody(f.get());
    RetireBody(std::move(f));
  }
  r.followers.clear();
}

void PhysicsWorld::Impl::DestroyStatic(const Collider* c) {
  auto it = statics.find(c);
  if (it == statics.end()) return;
  DestroyBody(it->second.get());
  RetireBody(std::move(it->second));
  statics.erase(it);
}

void PhysicsWorld::Impl::BuildRb(RbRec& r) {
  // A moving body rebuilt for an edit of its shape (a limb of a fallen body whose scale is
  // tweened or shaken) moves on as it moved: Bullet's fresh body would start at rest, and a limb
  // under a tween would hang in the air for as long as it runs.
  const bool moving = r.main && r.main->mode == BodyMode::Dynamic;
  const btVector3 linear = moving ? r.main->bt->getLinearVelocity() : btVector3(0, 0, 0);
  const btVector3 angular = moving ? r.main->bt->getAngularVelocity() : btVector3(0, 0, 0);
  DestroyRbBodies(r);
  r.rebuild = false;
  r.modeDirty = false;
  Rigidbody* rb = r.rb;
  std::vector<ColliderEntry*>& solids = buildSolids;
  std::vector<ColliderEntry*>& triggers = buildTriggers;
  solids.clear();
  triggers.clear();
  for (ColliderEntry* e : r.attached) (e->c->isTrigger ? triggers : solids).push_back(e);
  const BodyMode mode = rb->isKinematic() ? BodyMode::Kinematic : BodyMode::Dynamic;
  if (!solids.empty()) {
    r.main = MakeBody(rb->gameObject(), solids, mode, false, &r);
    for (ColliderEntry* t : triggers)
      r.followers.push_back(MakeBody(t->c->gameObject(), std::span(&t, 1), BodyMode::InternalKinematic, true, nullptr));
  } else if (!triggers.empty()) {
    r.main = MakeBody(rb->gameObject(), triggers, mode, true, &r);
  }
  if (r.main) {
    AddToWorld(r.main.get());
    if (moving && r.main->mode == BodyMode::Dynamic) {
      r.main->bt->setLinearVelocity(linear);
      r.main->bt->setAngularVelocity(angular);
    }
    bodies.push_back(r.main.get());
    polledDirty = true;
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
    polledDirty = true;
  }
  jointsDirty = true;
  if (rb->resting_) ListRest(&r);  // rebuilt bodies start awake and rest again once still
}

void PhysicsWorld::Impl::BuildStatic(ColliderEntry* e) {
  if (!e->c || e->owner) return;
  DestroyStatic(e->c);
  auto b = MakeBody(e->c->gameObject(), std::span(&e, 1), BodyMode::Static, e->c->isTrigger, nullptr);
  BodyRec* raw = b.get();
  statics.emplace(e->c, std::move(b));
  AddToWorld(raw);
  bodies.push_back(raw);
  polledDirty = true;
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
    auto c = std::make_unique<StepConeTwist>(*a->bt, *b->bt, fa, fb);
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
  jr.parked = false;
  world.addConstraint(jr.bt.get(), true);
}

}  // namespace engine
