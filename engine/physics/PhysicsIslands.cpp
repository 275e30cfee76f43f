// The island pass of the step (StepWorld::solveConstraints): the awake dynamic bodies are cut
// into islands (bodies that touch or are jointed, found by the union-find that
// calculateSimulationIslands fills), an island whose bodies all wait to sleep falls asleep,
// and each awake island goes to the solver with its contact manifolds and joints; small
// islands are gathered into batches of up to the solver info's batch size first. This is Bullet's
// own pass, step for step and in the same orders (the same sorts over the same arrays), so the
// solver is handed the same bodies, manifolds and joints in the same order and the step gives
// the same bits. What differs is where its lists live: Bullet keeps them in its island manager
// and island callback, out of reach, and they grow from the heap whenever a fight's step holds
// more contacts or a larger island than any before; ours get their room as the level's bodies
// enter the world. A sleeping island's bodies are not gathered at all.
#include <algorithm>
#include <cassert>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include "engine/physics/PhysicsImpl.h"

namespace engine {

namespace {

// The island of a contact or a joint: its first body's, or its second's when the first is
// static or kinematic (no island of its own).
inline int IslandOf(const btCollisionObject& a, const btCollisionObject& b) {
  return a.getIslandTag() >= 0 ? a.getIslandTag() : b.getIslandTag();
}
inline int IslandOf(const btTypedConstraint* c) {
  return IslandOf(c->getRigidBodyA(), c->getRigidBodyB());
}
inline int IslandOf(const btPersistentManifold* m) {
  return IslandOf(*m->getBody0(), *m->getBody1());
}

struct JointsByIsland {
  bool operator()(const btTypedConstraint* l, const btTypedConstraint* r) const { return IslandOf(l) < IslandOf(r); }
};

struct ManifoldsByIsland {
  bool operator()(const btPersistentManifold* l, const btPersistentManifold* r) const {
    return IslandOf(l) < IslandOf(r);
  }
};

// With deterministic pairs asked for, manifolds of one island go by their bodies' broadphase ids.
struct ManifoldsByIslandAndIds {
  bool operator()(const btPersistentManifold* l, const btPersistentManifold* r) const {
    const int il = IslandOf(l), ir = IslandOf(r);
    if (il != ir) return il < ir;
    const int l0 = l->getBody0()->getBroadphaseHandle()->m_uniqueId;
    const int r0 = r->getBody0()->getBroadphaseHandle()->m_uniqueId;
    if (l0 != r0) return l0 < r0;
    return l->getBody1()->getBroadphaseHandle()->m_uniqueId < r->getBody1()->getBroadphaseHandle()->m_uniqueId;
  }
};

template <typename T>
T* Data(std::vector<T>& v) {
  return v.empty() ? nullptr : v.data();
}

// What Bullet's island pass leaves on a static or kinematic object: no island, no solver body.
void OutOfIslands(btCollisionObject* o) {
  o->setIslandTag(-1);
  o->setCompanionId(-2);
  o->setHitFraction(btScalar(1.));
}

}  // namespace

// A body entering the world has no island until the next pass gives a dynamic one its own (it
// may turn static first: parked).
void StepWorld::addRigidBody(btRigidBody* body) {
  btDiscreteDynamicsWorld::addRigidBody(body);
  OutOfIslands(body);
}

void StepWorld::addRigidBody(btRigidBody* body, int group, int mask) {
  btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
  OutOfIslands(body);
}

void StepWorld::removeRigidBody(btRigidBody* body) {
  islandMembers_.erase(std::remove(islandMembers_.begin(), islandMembers_.end(), body), islandMembers_.end());
  btDiscreteDynamicsWorld::removeRigidBody(body);
}

// Bullet's pass numbers the dynamic objects in the world's order (their island tags), unites
// those a broadphase pair, a predictive contact or an enabled joint links, and stores each
// one's island and its place in the world in the union-find; every static and kinematic object
// gets no island and no solver body. Ours numbers the same bodies, in the same order, from the
// moving bodies' list (the others hold a dynamic body only while it rests, parked: static), and
// leaves the static objects as the pass left them before: what it gives them never changes while
// they stay static, and a body turned static since (parked) or entering the world is given it
// then. A kinematic body out of the list (at rest) may keep the mark the solver left on it (no
// solver body either way).
void StepWorld::FindIslands() {
  MakeIslandRoom();
  const bool whole = !m_islandManager->getSplitIslands() || wholePassDue_;
  // Unsplit, the solver is handed every object and marks the static ones too: Bullet's pass over
  // every object then, and once more when the islands are split again.
  wholePassDue_ = !m_islandManager->getSplitIslands();
  if (whole) btDiscreteDynamicsWorld::calculateSimulationIslands();
  for (btCollisionObject* o : islandMembers_)
    if (!whole && o->isStaticOrKinematicObject()) OutOfIslands(o);
  islandMembers_.clear();
  for (int i = 0, n = m_nonStaticRigidBodies.size(); i < n; ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (!body->isStaticOrKinematicObject())
      islandMembers_.push_back(body);
    else if (!whole)
      OutOfIslands(body);
  }
  if (whole) return;
  std::sort(islandMembers_.begin(), islandMembers_.end(), [](const btCollisionObject* a, const btCollisionObject* b) {
    return a->getWorldArrayIndex() < b->getWorldArrayIndex();
  });
  const int members = static_cast<int>(islandMembers_.size());
  for (int i = 0; i < members; ++i) {
    btCollisionObject* o = islandMembers_[static_cast<size_t>(i)];
    o->setIslandTag(i);
    o->setCompanionId(-1);
    o->setHitFraction(btScalar(1.));
  }
  m_islandManager->initUnionFind(members);
  m_islandManager->findUnions(getDispatcher(), this);
  btUnionFind& islands = m_islandManager->getUnionFind();
  // Bodies a predictive contact or an enabled joint links (Bullet's order: contacts, then joints).
  for (int i = 0; i < m_predictiveManifolds.size(); ++i) {
    const btCollisionObject* a = m_predictiveManifolds[i]->getBody0();
    const btCollisionObject* b = m_predictiveManifolds[i]->getBody1();
    if (a && !a->isStaticOrKinematicObject() && b && !b->isStaticOrKinematicObject())
      islands.unite(a->getIslandTag(), b->getIslandTag());
  }
  for (int i = 0; i < m_constraints.size(); ++i) {
    const btTypedConstraint* c = m_constraints[i];
    if (!c->isEnabled()) continue;
    const btRigidBody& a = c->getRigidBodyA();
    const btRigidBody& b = c->getRigidBodyB();
    if (!a.isStaticOrKinematicObject() && !b.isStaticOrKinematicObject())
      islands.unite(a.getIslandTag(), b.getIslandTag());
  }
  for (int i = 0; i < members; ++i) {
    btCollisionObject* o = islandMembers_[static_cast<size_t>(i)];
    o->setIslandTag(islands.find(i));
    islands.getElement(i).m_sz = o->getWorldArrayIndex();
    o->setCompanionId(-1);
  }
}

#ifndef NDEBUG
void StepWorld::FindIslandsChecked() {
  // The state both passes start from, what Bullet's own pass makes of it, then ours.
  struct Marks {
    int tag, companion;
    btScalar hit;
    bool operator==(const Marks&) const = default;
  };
  const int n = getNumCollisionObjects();
  std::vector<Marks> before, bullets;
  for (int i = 0; i < n; ++i) {
    const btCollisionObject* o = m_collisionObjects[i];
    before.push_back({o->getIslandTag(), o->getCompanionId(), o->getHitFraction()});
  }
  btDiscreteDynamicsWorld::calculateSimulationIslands();
  btUnionFind& islands = m_islandManager->getUnionFind();
  std::vector<std::pair<int, int>> elements;
  for (int i = 0; i < islands.getNumElements(); ++i)
    elements.emplace_back(islands.getElement(i).m_id, islands.getElement(i).m_sz);
  for (int i = 0; i < n; ++i) {
    btCollisionObject* o = m_collisionObjects[i];
    bullets.push_back({o->getIslandTag(), o->getCompanionId(), o->getHitFraction()});
    o->setIslandTag(before[static_cast<size_t>(i)].tag);
    o->setCompanionId(before[static_cast<size_t>(i)].companion);
    o->setHitFraction(before[static_cast<size_t>(i)].hit);
  }
  FindIslands();
  assert(islands.getNumElements() == static_cast<int>(elements.size()));
  for (int i = 0; i < islands.getNumElements(); ++i) {
    assert(islands.getElement(i).m_id == elements[static_cast<size_t>(i)].first);
    assert(islands.getElement(i).m_sz == elements[static_cast<size_t>(i)].second);
  }
  for (int i = 0; i < n; ++i) {
    const btCollisionObject* o = m_collisionObjects[i];
    Marks ours{o->getIslandTag(), o->getCompanionId(), o->getHitFraction()};
    // A kinematic body at rest (out of the moving list) may keep the solver's "no solver body".
    if (o->isKinematicObject() && ours.companion == -1) ours.companion = -2;
    assert(ours == bullets[static_cast<size_t>(i)]);
  }
}
#else
void StepWorld::FindIslandsChecked() {
  FindIslands();
}
#endif

void StepWorld::solveConstraints(btContactSolverInfo& info) {
  MakeIslandRoom();
  SortJoints();
  jointCursor_ = 0;
  batchBodies_.clear();
  batchManifolds_.clear();
  batchJoints_.clear();

  btDispatcher* dispatcher = getDispatcher();
  m_constraintSolver->prepareSolve(getNumCollisionObjects(), dispatcher->getNumManifolds());
  BuildIslands();
  if (m_islandManager->getSplitIslands()) {
    SolveIslands(info);
  } else {
    // One group of everything.
    btCollisionObject** bodies = getNumCollisionObjects() ? &m_collisionObjects[0] : nullptr;
    SolveIsland(info, bodies, getNumCollisionObjects(), dispatcher->getInternalManifoldPointer(),
                dispatcher->getNumManifolds(), -1);
  }
  SolveBatch(info);  // what the last batch gathered (also when nothing did)
  m_constraintSolver->allSolved(info, m_debugDrawer);
}

// Joints by island (a joint between two bodies without islands, first), by Bullet's sort. The
// sort is not stable, but its order is a function of its input: the same joints in the same
// order with the same islands come out as they did, and most steps keep every joint's island
// (a level's joints are mostly those of bodies asleep). The last sort is kept then.
void StepWorld::SortJoints() {
  const int joints = m_constraints.size();
  bool same = static_cast<int>(sortedFrom_.size()) == joints && m_sortedConstraints.size() == joints;
  for (int i = 0; i < joints && same; ++i)
    same = sortedFrom_[static_cast<size_t>(i)].first == m_constraints[i] &&
           sortedFrom_[static_cast<size_t>(i)].second == IslandOf(m_constraints[i]);
#ifndef NDEBUG
  if (same) {  // the kept order is the sort's
    btAlignedObjectArray<btTypedConstraint*> check;
    check.resize(joints);
    for (int i = 0; i < joints; ++i) check[i] = m_constraints[i];
    check.quickSort(JointsByIsland());
    for (int i = 0; i < joints; ++i) assert(check[i] == m_sortedConstraints[i]);
  }
#endif
  if (same) return;
  m_sortedConstraints.resize(joints);
  sortedFrom_.resize(static_cast<size_t>(joints));
  for (int i = 0; i < joints; ++i) {
    m_sortedConstraints[i] = m_constraints[i];
    sortedFrom_[static_cast<size_t>(i)] = {m_constraints[i], IslandOf(m_constraints[i])};
  }
  m_sortedConstraints.quickSort(JointsByIsland());
}

// Room for the lists: twice the world's objects (an island holds at most all of them), two
// contacts per body slot, twice the joints. The room is made at the first step that needs it,
// the level's build: a fight adds few bodies to the world and no joints.
void StepWorld::MakeIslandRoom() {
  const int objects = getNumCollisionObjects();
  const int manifolds = getDispatcher()->getNumManifolds();
  const int joints = m_constraints.size();
  if (objects > bodyRoom_ || manifolds > manifoldRoom_) {
    bodyRoom_ = std::max({bodyRoom_, objects * 2, 256});
    manifoldRoom_ = std::max({manifoldRoom_, bodyRoom_ * 2, manifolds * 2});
    islandBodies_.reserve(static_cast<size_t>(bodyRoom_));
    islandMembers_.reserve(static_cast<size_t>(bodyRoom_));
    batchBodies_.reserve(static_cast<size_t>(bodyRoom_));
    islandManifolds_.reserve(manifoldRoom_);
    batchManifolds_.reserve(static_cast<size_t>(manifoldRoom_));
  }
  if (joints > jointRoom_) {
    jointRoom_ = std::max(joints * 2, 64);
    m_sortedConstraints.reserve(jointRoom_);
    batchJoints_.reserve(static_cast<size_t>(jointRoom_));
    sortedFrom_.reserve(static_cast<size_t>(jointRoom_));
  }
}

// The islands in order, their sleep settled, and the manifolds that take part in the solve.
void StepWorld::BuildIslands() {
  islandManifolds_.resize(0);
  btUnionFind& islands = m_islandManager->getUnionFind();
  // Elements by island (each element is a dynamic body, its index in the world's objects kept).
  islands.sortIslands();
  const int n = islands.getNumElements();
  for (int start = 0, end = 0; start < n; start = end) {
    const int island = islands.getElement(start).m_id;
    for (end = start + 1; end < n && islands.getElement(end).m_id == island; ++end) {
    }
    // An island falls asleep when none of its bodies is awake (every one waits to sleep or
    // sleeps); one with an awake body wakes those of its bodies that sleep.
    bool allSleeping = true;
    for (int k = start; k < end && allSleeping; ++k) {
      const btCollisionObject* o = m_collisionObjects[islands.getElement(k).m_sz];
      if (o->getIslandTag() == island &&
          (o->getActivationState() == ACTIVE_TAG || o->getActivationState() == DISABLE_DEACTIVATION))
        allSleeping = false;
    }
    for (int k = start; k < end; ++k) {
      btCollisionObject* o = m_collisionObjects[islands.getElement(k).m_sz];
      if (o->getIslandTag() != island) continue;
      if (allSleeping) {
        o->setActivationState(ISLAND_SLEEPING);
      } else if (o->getActivationState() == ISLAND_SLEEPING) {
        o->setActivationState(WANTS_DEACTIVATION);
        o->setDeactivationTime(0.f);
      }
    }
  }

  // Every manifold with a body not asleep: an awake kinematic body wakes what it touches (it
  // joins no island), and the pairs that respond take part in the solve.
  btDispatcher* dispatcher = getDispatcher();
  const bool deterministic = getDispatchInfo().m_deterministicOverlappingPairs;
  const bool split = m_islandManager->getSplitIslands();
  btPersistentManifold** all = dispatcher->getInternalManifoldPointer();
  for (int i = 0, count = dispatcher->getNumManifolds(); i < count; ++i) {
    btPersistentManifold* m = all[i];
    if (deterministic && m->getNumContacts() == 0) continue;
    const btCollisionObject* a = m->getBody0();
    const btCollisionObject* b = m->getBody1();
    if (!((a && a->getActivationState() != ISLAND_SLEEPING) || (b && b->getActivationState() != ISLAND_SLEEPING)))
      continue;
    if (a->isKinematicObject() && a->getActivationState() != ISLAND_SLEEPING && a->hasContactResponse()) b->activate();
    if (b->isKinematicObject() && b->getActivationState() != ISLAND_SLEEPING && b->hasContactResponse()) a->activate();
    if (split && dispatcher->needsResponse(a, b)) islandManifolds_.push_back(m);
  }
}

// Each awake island with its manifolds, in island order.
void StepWorld::SolveIslands(const btContactSolverInfo& info) {
  btUnionFind& islands = m_islandManager->getUnionFind();
  const int n = islands.getNumElements();
  const int numManifolds = islandManifolds_.size();
  if (getDispatchInfo().m_deterministicOverlappingPairs)
    islandManifolds_.quickSort(ManifoldsByIslandAndIds());
  else
    islandManifolds_.quickSort(ManifoldsByIsland());

  int startManifold = 0, endManifold = 1;
  for (int start = 0, end = 0; start < n; start = end) {
    const int island = islands.getElement(start).m_id;
    bool sleeping = true;
    for (end = start; end < n && islands.getElement(end).m_id == island; ++end)
      if (m_collisionObjects[islands.getElement(end).m_sz]->isActive()) sleeping = false;

    // The island's manifolds follow those of the islands before it (the first one not yet
    // reached is its first, or the island has none).
    int islandManifolds = 0;
    btPersistentManifold** first = nullptr;
    if (startManifold < numManifolds && IslandOf(islandManifolds_[startManifold]) == island) {
      first = &islandManifolds_[startManifold];
      for (endManifold = startManifold + 1;
           endManifold < numManifolds && IslandOf(islandManifolds_[endManifold]) == island; ++endManifold) {
      }
      islandManifolds = endManifold - startManifold;
    }
    if (!sleeping) {
      islandBodies_.clear();
      for (int k = start; k < end; ++k) islandBodies_.push_back(m_collisionObjects[islands.getElement(k).m_sz]);
      SolveIsland(info, islandBodies_.data(), static_cast<int>(islandBodies_.size()), first, islandManifolds, island);
    }
    if (islandManifolds) startManifold = endManifold;
  }
}

// One island (-1: everything at once), with its joints: solved now, or added to the batch, which
// is solved once it holds more joints and manifolds than the batch size.
void StepWorld::SolveIsland(const btContactSolverInfo& info, btCollisionObject** bodies, int numBodies,
                            btPersistentManifold** manifolds, int numManifolds, int island) {
  const int joints = m_sortedConstraints.size();
  btTypedConstraint** sorted = joints ? &m_sortedConstraints[0] : nullptr;
  if (island < 0) {
    m_constraintSolver->solveGroup(bodies, numBodies, manifolds, numManifolds, sorted, joints, info, m_debugDrawer,
                                   getDispatcher());
    return;
  }
  // The island's joints: the sorted run with its island. Islands come in rising order, so the
  // run starts where the last island's search stopped (joints of islands asleep are passed).
  while (jointCursor_ < joints && IslandOf(sorted[jointCursor_]) < island) ++jointCursor_;
  int first = jointCursor_;
  while (jointCursor_ < joints && IslandOf(sorted[jointCursor_]) == island) ++jointCursor_;
  const int islandJoints = jointCursor_ - first;
  btTypedConstraint** start = islandJoints ? sorted + first : nullptr;

  // The island's passes: the most any of its bodies asks for. An island of other passes than the
  // batch gathered so far starts a batch of its own.
  int passes = 0;
  for (int i = 0; i < numBodies; ++i) {
    const auto* b = static_cast<const BodyRec*>(bodies[i]->getUserPointer());
    const int asked = b && b->solverPasses > 0 ? b->solverPasses : info.m_numIterations;
    if (asked > passes) passes = asked;
  }
  if (info.m_minimumSolverBatchSize <= 1) {
    batchPasses_ = passes;
    SolveGroup(info, bodies, numBodies, manifolds, numManifolds, start, islandJoints);
    return;
  }
  if (passes != batchPasses_ && !(batchBodies_.empty() && batchManifolds_.empty() && batchJoints_.empty()))
    SolveBatch(info);
  batchPasses_ = passes;
  batchBodies_.insert(batchBodies_.end(), bodies, bodies + numBodies);
  batchManifolds_.insert(batchManifolds_.end(), manifolds, manifolds + numManifolds);
  batchJoints_.insert(batchJoints_.end(), start, start + islandJoints);
  if (static_cast<int>(batchJoints_.size() + batchManifolds_.size()) > info.m_minimumSolverBatchSize) SolveBatch(info);
}

void StepWorld::SolveBatch(const btContactSolverInfo& info) {
  SolveGroup(info, Data(batchBodies_), static_cast<int>(batchBodies_.size()), Data(batchManifolds_),
             static_cast<int>(batchManifolds_.size()), Data(batchJoints_), static_cast<int>(batchJoints_.size()));
  batchBodies_.clear();
  batchManifolds_.clear();
  batchJoints_.clear();
}

void StepWorld::SolveGroup(const btContactSolverInfo& info, btCollisionObject** bodies, int numBodies,
                           btPersistentManifold** manifolds, int numManifolds, btTypedConstraint** joints,
                           int numJoints) {
  const int passes = batchPasses_;
  batchPasses_ = 0;
  if (passes <= 0 || passes == info.m_numIterations) {
    m_constraintSolver->solveGroup(bodies, numBodies, manifolds, numManifolds, joints, numJoints, info, m_debugDrawer,
                                   getDispatcher());
    return;
  }
  btContactSolverInfo own = info;
  own.m_numIterations = passes;
  m_constraintSolver->solveGroup(bodies, numBodies, manifolds, numManifolds, joints, numJoints, own, m_debugDrawer,
                                 getDispatcher());
}

}  // namespace engine
