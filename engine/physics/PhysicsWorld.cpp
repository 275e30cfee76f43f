// The physics world itself: Bullet's world and its pair filter (which layers, groups and kinds
// of body meet at all), the count of broadphase pairs each body keeps, and the order of one
// fixed step: the sync pass (PhysicsSync.cpp), Bullet's step, the write-back pass, then the
// sweep pass (PhysicsSweeps.cpp) and the contact passes (PhysicsContacts.cpp). Bodies are
// registered and built in PhysicsBodies.cpp; queries and the layer matrix live in Physics.cpp.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BulletHeap.h"
#include "engine/physics/CapsuleBoxAlgorithm.h"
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

}  // namespace

namespace {
// A joint to a dynamic body is solved every step: it needs this body's velocities.
bool JointedToDynamic(btRigidBody* body) {
  for (int i = 0, n = body->getNumConstraintRefs(); i < n; ++i) {
    const btTypedConstraint* c = body->getConstraintRef(i);
    const btRigidBody& other = &c->getRigidBodyA() == body ? c->getRigidBodyB() : c->getRigidBodyA();
    if (!other.isStaticOrKinematicObject()) return true;
  }
  return false;
}
}  // namespace

void StepWorld::saveKinematicState(btScalar timeStep) {
  // Bullet's own loop, less the bodies not placed in this step or the one before. Bullet walks
  // every object (a body may have turned kinematic after it was added); ours only turn with a
  // new entry into the world, so the moving bodies' list holds every awake kinematic one (a
  // resting one sleeps, out of it), and statics and sleepers are not walked at all.
  // Each body's second user index counts the steps since we placed it (0: in this step), up to 2.
  const bool sameStep = timeStep == lastStep_;
  lastStep_ = timeStep;
#ifndef NDEBUG
  for (int i = 0; i < m_collisionObjects.size(); ++i) {
    btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i]);
    assert(!body || body->getActivationState() == ISLAND_SLEEPING || !body->isKinematicObject() ||
           m_nonStaticRigidBodies.findLinearSearch(body) < m_nonStaticRigidBodies.size());
  }
#endif
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->getActivationState() == ISLAND_SLEEPING || !body->isKinematicObject()) continue;
    const int still = body->getUserIndex2();
    if (sameStep && still >= 2) continue;
    if (still < 2) body->setUserIndex2(still + 1);
    auto* b = static_cast<BodyRec*>(body->getUserPointer());
    if (b && b->rb && b->rb->teleportListed) {
      // A jump is no motion: a kinematic body placed by Teleport arrives standing (its velocities
      // worked out between two equal poses), and passes nothing on to its joints and contacts.
      if (b->staleVelocity) ++freshened_;
      b->staleVelocity = false;
      body->setInterpolationWorldTransform(body->getWorldTransform());
      body->saveKinematicState(timeStep);
      continue;
    }
    if (b && sameStep && b->pairs == 0 && !JointedToDynamic(body)) {
      // Nothing feels its velocities now: keep the pose they come from, and leave the body's
      // last pose where Bullet leaves it, for the next step's velocities.
      b->staleVelocity = true;
      if (!b->staleListed) {
        b->staleListed = true;
        stale_.push_back(body);
      }
      b->velocityFrom = body->getInterpolationWorldTransform();
      b->velocityTo = body->getWorldTransform();
      body->setInterpolationWorldTransform(b->velocityTo);
      continue;
    }
    if (b) {
      if (b->staleVelocity) ++freshened_;
      b->staleVelocity = false;
    }
    body->saveKinematicState(timeStep);
  }
  // The list keeps the bodies still waiting, in their order: with none freshened since it was
  // last sorted out, that is every one of them.
  if (freshened_ == 0) {
#ifndef NDEBUG
    for (btRigidBody* body : stale_) assert(static_cast<BodyRec*>(body->getUserPointer())->staleVelocity);
#endif
    return;
  }
  freshened_ = 0;
  size_t kept = 0;
  for (btRigidBody* body : stale_) {
    auto* b = static_cast<BodyRec*>(body->getUserPointer());
    if (b->staleVelocity)
      stale_[kept++] = body;
    else
      b->staleListed = false;
  }
  stale_.resize(kept);
}

void StepWorld::ForgetStale(btRigidBody* body) {
  auto* b = static_cast<BodyRec*>(body->getUserPointer());
  if (!b || !b->staleListed) return;
  FreshVelocity(body);  // a body switched to dynamic starts with them
  b->staleListed = false;
  stale_.erase(std::remove(stale_.begin(), stale_.end(), body), stale_.end());
}

void StepWorld::FreshVelocity(btRigidBody* body) {
  auto* b = body ? static_cast<BodyRec*>(body->getUserPointer()) : nullptr;
  if (!b || !b->staleVelocity) return;
  b->staleVelocity = false;
  ++freshened_;
  // Worked out between the two poses of the step that left them, as that step would have (the
  // body may have been placed again since: it keeps its pose).
  const btTransform now = body->getWorldTransform();
  body->setWorldTransform(b->velocityTo);
  body->setInterpolationWorldTransform(b->velocityFrom);
  body->saveKinematicState(lastStep_);
  body->setWorldTransform(now);
}

void StepWorld::calculateSimulationIslands() {
  // Resting bodies something awake reaches first take part again (they may be jointed to a
  // kinematic one that waits).
  if (hook_) hook_->BeforeIslands();
  // A body jointed to one that has turned dynamic since its velocities were left, and contacts
  // found in this step (also predictive ones), which reach the solver through the manifolds.
  for (btRigidBody* body : stale_)
    if (body->getNumConstraintRefs() && JointedToDynamic(body)) FreshVelocity(body);
  if (!stale_.empty()) {
    btDispatcher* d = getDispatcher();
    for (int i = 0, n = d->getNumManifolds(); i < n; ++i) {
      const btPersistentManifold* m = d->getManifoldByIndexInternal(i);
      // Only a kinematic body's velocities wait (a body leaves the world to change its mode).
      if (m->getBody0()->isKinematicObject())
        FreshVelocity(const_cast<btRigidBody*>(btRigidBody::upcast(m->getBody0())));
      if (m->getBody1()->isKinematicObject())
        FreshVelocity(const_cast<btRigidBody*>(btRigidBody::upcast(m->getBody1())));
    }
  }
  FindIslandsChecked();  // Bullet's union of islands, from the moving bodies (PhysicsIslands.cpp)
}

void StepWorld::predictUnconstraintMotion(btScalar timeStep) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->isStaticOrKinematicObject()) continue;
    btVector3 v = body->getLinearVelocity();
    btVector3 w = body->getAngularVelocity();
    // Bullet zeroes a sleeping body's velocities at the end of every step it sleeps through;
    // its next active step predicts its pose afresh before anything reads the prediction.
    if (body->getActivationState() == ISLAND_SLEEPING && v.isZero() && w.isZero()) continue;
    // btRigidBody::applyDamping, its powers kept (our bodies have no additional damping).
    v *= linearDamping_.Of(body->getLinearDamping(), timeStep);
    w *= angularDamping_.Of(body->getAngularDamping(), timeStep);
    body->setLinearVelocity(v);
    body->setAngularVelocity(w);
    steps_.Predict(*body, timeStep, body->getInterpolationWorldTransform());  // its rotation kept
  }
}

void StepWorld::SetParked(btRigidBody* body, bool parked) {
  auto& list = m_nonStaticRigidBodies;
  const int at = list.findLinearSearch(body);
  if (!parked) {
    if (at == list.size()) list.push_back(body);
    return;
  }
  if (at == list.size()) return;
  for (int i = at; i + 1 < list.size(); ++i) list[i] = list[i + 1];
  list.pop_back();
}

void StepWorld::Reserve(int joints) {
  m_sortedConstraints.reserve(joints);  // its predictive contacts are freed each step: small blocks
  steps_.Reserve(joints);               // as many rotations (the count is at least the bodies')
}

void ReservedSolver::Reserve(int bodies) {
  // A body of a ragdoll on the ground keeps a few contacts of up to four points, each with two
  // friction rows; a joint gives up to six rows.
  m_tmpSolverBodyPool.reserve(bodies + 1);
  m_tmpSolverContactConstraintPool.reserve(bodies * 8);
  m_tmpSolverContactFrictionConstraintPool.reserve(bodies * 16);
  m_tmpSolverContactRollingFrictionConstraintPool.reserve(bodies * 2);
  m_tmpSolverNonContactConstraintPool.reserve(bodies * 6);
  m_tmpConstraintSizesPool.reserve(bodies);
  m_orderTmpConstraintPool.reserve(bodies * 8);
  m_orderNonContactConstraintPool.reserve(bodies * 6);
  m_orderFrictionConstraintPool.reserve(bodies * 16);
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
  RegisterCapsuleBox(dispatcher);  // a fallen body's limbs on the ground
  parkWaker.impl = this;
  solver.SetBodySteps(&world.Steps());
  world.SetIslandHook(&parkWaker);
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
  // The contact lists' room for a busy level from the start, so a fight's first crowded steps
  // do not grow them one doubling at a time.
  for (std::vector<ContactPair>* list : {&prev, &current, &swept, &exits, &enters}) list->reserve(kContactRoom);
  spareBodies.reserve(kMaxSpareBodies);
  spareEntries.reserve(kMaxSpareBodies);
  spareEntryNodes.reserve(kMaxSpareBodies);
  spareRbs.reserve(kMaxSpareBodies);
  spareRbNodes.reserve(kMaxSpareBodies);
  graveyard.reserve(kMaxSpareBodies);
  // The lists of Rigidbodies with work for the next sync: a blast that throws a crowd down fills
  // them at once.
  for (std::vector<RbRec*>* list : {&requests, &teleports, &restChanges, &pendingRb, &pendingMode})
    list->reserve(kMaxSpareBodies);
  pendingStatic.reserve(kMaxSpareBodies);
}

PhysicsWorld::Impl::~Impl() {
  for (auto& [j, jr] : joints)
    if (jr->bt && !jr->parked) world.removeConstraint(jr->bt.get());
  for (BodyRec* b : bodies)
    if (b->inWorld) world.removeRigidBody(b->bt.get());
  world.getPairCache()->setInternalGhostPairCallback(nullptr);
  for (auto& [c, e] : entries) const_cast<Collider*>(c)->world_ = nullptr, const_cast<Collider*>(c)->entry_ = nullptr;
  for (auto& [r, rec] : rbs) const_cast<Rigidbody*>(r)->world_ = nullptr, const_cast<Rigidbody*>(r)->body_ = nullptr;
  for (auto& [j, jr] : joints) const_cast<Joint*>(j)->world_ = nullptr, const_cast<Joint*>(j)->record_ = nullptr;
}

namespace {
std::unique_ptr<PhysicsWorld::Impl> MakeImpl() {
  InstallBulletHeap();  // before Bullet's first block
  WarmQueryScratch();
  return std::make_unique<PhysicsWorld::Impl>();
}
}  // namespace

PhysicsWorld::PhysicsWorld() : impl_(MakeImpl()) {}
PhysicsWorld::~PhysicsWorld() = default;

// ---- the fixed step ----

void PhysicsWorld::Impl::Step(float dt) {
  Sync(false);
  if (dt > 0.0f) world.stepSimulation(dt, 0);
  stepLength = dt;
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

void PhysicsWorld::NoteResting(Rigidbody* rb) {
  if (auto* r = static_cast<RbRec*>(rb->body_)) impl_->ListRest(r);
}

void PhysicsWorld::NoteSleepDelay(Rigidbody* rb) {
  auto* r = static_cast<RbRec*>(rb->body_);
  if (r && r->main && r->main->mode == BodyMode::Dynamic) r->main->sleepHaste = SleepHaste(rb->sleepDelay());
}

void PhysicsWorld::NoteSolverPasses(Rigidbody* rb) {
  auto* r = static_cast<RbRec*>(rb->body_);
  if (r && r->main) r->main->solverPasses = rb->solverPasses();
}

void PhysicsWorld::NoteSleepSpeeds(Rigidbody* rb) {
  auto* r = static_cast<RbRec*>(rb->body_);
  if (r && r->main && r->main->bt && r->main->mode == BodyMode::Dynamic) Impl::SetSleepSpeeds(r->main.get());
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
