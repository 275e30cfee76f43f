#pragma once
// Internal to engine/physics: the Bullet side of the physics world. Not for game code.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/BodySteps.h"
#include "engine/physics/BroadphaseBox.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class SceneObject;
class Transform;
class CollisionGroup;
class BoxCollider;

enum class BodyMode : uint8_t { Static, InternalKinematic, Kinematic, Dynamic };

struct BodyRec;
struct RbRec;

struct ColliderEntry {
  Collider* c = nullptr;  // nullptr once removed (the entry lives until the delivery is over)
  uint64_t serial = 0;
  RbRec* owner = nullptr;  // the Rigidbody it moves with, or nullptr (static)
  BodyRec* body = nullptr;
  int child = 0;  // index within its body's colliders
  // Built parameters, to notice edits.
  bool trigger = false;
  glm::vec3 center{0.0f};
  glm::vec4 params{0.0f};
  uint32_t revision = 0;
  glm::vec3 scale{1.0f};
  uint32_t objVersion = 0;
  SceneObject* parentAtBuild = nullptr;
};

// Fields are grouped by the pass that reads them each step (the edit check, then the sweep), so
// that a step touches few cache lines per body.
struct alignas(64) BodyRec {
  // The edit check (every body, every step).
  SceneObject* object = nullptr;  // the transform this body follows or drives
  uint64_t chainVersion = 0;
  int layer = 0;
  BodyMode mode = BodyMode::Static;
  bool trigger = false;
  bool inWorld = false;
  bool compound = false;
  // The built parameters of its only collider (bodies of several colliders check theirs).
  const Collider* single = nullptr;
  SceneObject* singleParent = nullptr;
  glm::vec4 singleParams{0.0f};
  glm::vec3 singleCenter{0.0f};
  uint32_t singleRevision = 0;
  uint32_t singleObjVersion = 0;  // its object's version when that is not the body's object
  bool singleTrigger = false;
  bool singleOwnObject = true;
  // The edit check's short way for that collider (Impl::ReadPoses): its kind, or none where the
  // built parameters hold a NaN (never equal to themselves), and its capsule axis as built.
  uint8_t singleFastKind = 0;
  int singleDirection = 0;

  // The sweep and the pose record (bodies that move without Bullet moving them).
  btRigidBody* raw = nullptr;  // bt.get()
  btTransform prev = btTransform::getIdentity();
  float sweepThreshold = 0.0f;  // metres per step above which the body is swept
  float motionDisc = 0.0f;      // the farthest any point of its shape lies from the shape's origin
  // The shape's bounds in its own frame (single shapes).
  btVector3 localCenter{0, 0, 0}, localHalf{0, 0, 0};
  btBroadphaseProxy* proxy = nullptr;  // while in the world
  int pairs = 0;                       // broadphase pairs it is part of (kept by the pair cache's callback)
  bool continuous = false;             // its Rigidbody's mode when the body entered the world
  bool teleport = false;               // this step is a jump
  bool resting = false;                // left out of the per-step passes (Rigidbody::SetResting)
  bool parked = false;                 // resting dynamic: static to Bullet's islands (Impl::ParkDynamic)
  int64_t unparkedStep = -1;           // the step it was taken back by a touch (Impl::WakeParked)
  float sleepHaste = 0.0f;             // extra sleep time per second spent slow (Rigidbody::SetSleepDelay)
  int solverPasses = 0;        // the solver's passes for its island (Rigidbody::SetSolverPasses; 0: the world's)
  bool hasteArmed = false;     // it (or a body tied to it) has moved fast since it turned dynamic
  bool staleVelocity = false;  // kinematic: velocities not yet worked out for this pose
  bool staleListed = false;    // in the world's list of such bodies
  btTransform velocityFrom = btTransform::getIdentity();  // the poses they are worked out between
  btTransform velocityTo = btTransform::getIdentity();
  int64_t prevStep = 0;       // the step count when `prev` was taken
  int64_t movedPass = 0;      // the first collision pass that sees its present pose (StepDispatcher)
  int poseNode = -1;          // its object's node in the pose pass's PoseTree
  uint64_t chainObjects = 0;  // which objects its chain runs through (0: not yet known)
  // Its broadphase box as the bounds pass last worked it out, and the pose and proxy it was for.
  const btBroadphaseProxy* boundsProxy = nullptr;
  btTransform boundsPose = btTransform::getIdentity();
  btVector3 boundsMin{0, 0, 0}, boundsMax{0, 0, 0};
  // A mover's broadphase box is its own box grown by a margin (StepWorld::updateAabbs); its own
  // box at boundsPose (grown by the contact threshold) is kept here, and `grown` says so.
  btVector3 shapeMin{0, 0, 0}, shapeMax{0, 0, 0};
  bool grown = false;

  std::unique_ptr<btRigidBody> bt;
  std::unique_ptr<btCollisionShape> shape;
  std::vector<std::unique_ptr<btCollisionShape>> childShapes;
  std::vector<ColliderEntry*> colliders;
  RbRec* rb = nullptr;                              // set for a Rigidbody's main body
  btTransform offset = btTransform::getIdentity();  // body frame in the object's (unscaled) frame
  btTransform offsetInv = btTransform::getIdentity();
  const CollisionGroup* group = nullptr;
  int depth = 0;
  float ccdThreshold = 0.0f;        // its thinnest half-size, the radius of Bullet's swept motion
  float ccdMotionThreshold = 0.0f;  // metres per step above which Bullet sweeps it (continuous)
  glm::vec3 builtScale{1.0f};
  int64_t builtStep = 0;  // the step count when it was built
};

struct JointRec {
  Joint* j = nullptr;
  std::unique_ptr<btTypedConstraint> bt;
  BodyRec* a = nullptr;
  BodyRec* b = nullptr;
  bool parked = false;  // built but out of Bullet's world: both its bodies rest, kinematic
};

struct RbRec {
  Rigidbody* rb = nullptr;
  std::unique_ptr<BodyRec> main;
  std::vector<std::unique_ptr<BodyRec>> followers;  // triggers of a body that has solids
  std::vector<ColliderEntry*> attached;
  bool rebuild = true;
  bool modeDirty = false;
  bool requestsListed = false;  // in the world's list of bodies with velocities / forces to apply
  bool teleportListed = false;  // in the world's list of bodies to place without a sweep
  bool restListed = false;      // in the world's list of bodies to put to rest or wake
  bool hasPrev = false;
  btTransform prev = btTransform::getIdentity();  // the last main body's pose after its last step (for rebuilds)
};

struct ContactPair {
  ColliderEntry* a = nullptr;  // older
  ColliderEntry* b = nullptr;  // younger
  float toi = 1.0f;            // time of impact within the step; swept hits < 1
  btVector3 point{0, 0, 0};
  btVector3 normalOnB{0, 1, 0};         // points from b toward a
  btVector3 relativeVelocity{0, 0, 0};  // a's velocity minus b's
};

// Bullet's world with one shortcut. Before each step Bullet works out every awake kinematic
// body's velocities from its last and its new pose; a body left where it was for two steps
// would get them again from the same two poses, so it keeps last step's (same step length).
class StepWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  // The velocities of a kinematic body that nothing can feel (no contact, no joint to a dynamic
  // body) are left stale at the start of the step; the step works them out, from the same two
  // poses and so to the same bits, for those that meet something after all: at the island pass
  // (contacts found in this step) or when a sweep hits (FreshVelocity).
  void FreshVelocity(btRigidBody* body);
  void ForgetStale(btRigidBody* body);  // it leaves the world (with its velocities worked out)

  // A resting kinematic body leaves (or rejoins) the list of moving bodies Bullet walks in
  // every pass of its step; it stays in the world (broadphase, pairs, queries). The bodies left
  // in the list keep their order.
  void SetParked(btRigidBody* body, bool parked);
  // Room in the step's array of sorted joints (and as many bodies' kept rotations).
  void Reserve(int joints);

  // Bullet's bounds pass (every awake body's box, grown by the contact threshold, given to the
  // broadphase), less the work for non-dynamic bodies that stand where they stood at their last
  // one: the broadphase already holds their box, and only learns they are still awake
  // (PhysicsPairs.cpp). A kinematic mover (a walking limb, a moved collider) hands the
  // broadphase a box grown past its own and ahead along its way, and a new one only once its own
  // box leaves it: the broadphase tree is updated every few steps instead of every step.
  void updateAabbs() override;
  void UpdateBounds(btCollisionObject* o);  // one body's part of the pass (also for queries)
  // A dynamic body's part: Bullet's box for it, worked out here (ShapeBounds.h).
  void DynamicBounds(btCollisionObject* o, btDbvtBroadphase* broadphase, btDbvtProxy* proxy);

  // Told once a step, after the contacts are found and before the islands are built.
  struct IslandHook {
    virtual void BeforeIslands() = 0;

   protected:
    ~IslandHook() = default;
  };
  void SetIslandHook(IslandHook* hook) { hook_ = hook; }
  const btAlignedObjectArray<btPersistentManifold*>& PredictiveManifolds() const { return m_predictiveManifolds; }
  // The per-body work around the solver (PhysicsIntegrate.cpp), shared with the solver.
  BodySteps& Steps() { return steps_; }

  // Bullet's island pass and its solve, with lists of our own whose room is made as the level's
  // bodies enter the world (PhysicsIslands.cpp): the solver is handed the same bodies, contact
  // manifolds and joints in the same order as by Bullet's own pass.
  void solveConstraints(btContactSolverInfo& info) override;
  // A body entering the world is given at once what the island pass gives a static one
  // (FindIslands walks only the moving bodies); one leaving it leaves that pass's list.
  void addRigidBody(btRigidBody* body) override;
  void addRigidBody(btRigidBody* body, int group, int mask) override;
  void removeRigidBody(btRigidBody* body) override;

 protected:
  void saveKinematicState(btScalar timeStep) override;
  void calculateSimulationIslands() override;
  // Bullet's damping and pose prediction, less the dynamic bodies asleep and still (a dead
  // body lying on the ground): for them both give what they already have. The damping factors
  // are worked out once per damping and step length, by the same power.
  void predictUnconstraintMotion(btScalar timeStep) override;
  // Bullet's moves after the solver and its predictive contacts, a body swept (a fast continuous
  // one) left to Bullet's own code and the rest done here (BodySteps).
  void integrateTransforms(btScalar timeStep) override;
  void createPredictiveContacts(btScalar timeStep) override;

 private:
  btScalar lastStep_ = -1;
  struct DampingFactor {
    btScalar damping = -1, step = -1, factor = 1;
    btScalar Of(btScalar d, btScalar dt) {
      if (d != damping || dt != step) damping = d, step = dt, factor = btPow(btScalar(1) - d, dt);
      return factor;
    }
  };
  DampingFactor linearDamping_, angularDamping_;
  std::vector<btRigidBody*> stale_;  // kinematic bodies whose velocities wait (this step)
  int freshened_ = 0;                // bodies of that list given their velocities since it was last sorted out
  IslandHook* hook_ = nullptr;
  BroadphaseBox boxes_;  // the bounds pass's way of giving the broadphase a moved box
  BodySteps steps_;

  // The island pass (PhysicsIslands.cpp).
  void MakeIslandRoom();
  void SortJoints();  // m_sortedConstraints, kept while no joint's island changes
  void BuildIslands();
  void SolveIslands(const btContactSolverInfo& info);
  void SolveIsland(const btContactSolverInfo& info, btCollisionObject** bodies, int numBodies,
                   btPersistentManifold** manifolds, int numManifolds, int island);
  void SolveBatch(const btContactSolverInfo& info);
  // One solve with batchPasses_ passes (0: the world's), which it then clears.
  void SolveGroup(const btContactSolverInfo& info, btCollisionObject** bodies, int numBodies,
                  btPersistentManifold** manifolds, int numManifolds, btTypedConstraint** joints, int numJoints);
  int batchPasses_ = 0;  // the passes of the islands in the batch (Rigidbody::SetSolverPasses)
  btAlignedObjectArray<btPersistentManifold*> islandManifolds_;  // the awake islands' contacts, by island
  std::vector<btCollisionObject*> islandBodies_;                 // one island's bodies
  int jointCursor_ = 0;                                          // the first sorted joint of an island not yet reached
  std::vector<std::pair<const btTypedConstraint*, int>> sortedFrom_;  // the joints and islands last sorted
  // Small islands are solved together, up to a batch of Bullet's size.
  std::vector<btCollisionObject*> batchBodies_;
  std::vector<btPersistentManifold*> batchManifolds_;
  std::vector<btTypedConstraint*> batchJoints_;
  int bodyRoom_ = 0, manifoldRoom_ = 0, jointRoom_ = 0;
  // The islands' union-find filled as by Bullet's own pass (calculateSimulationIslands), from
  // the list of moving bodies instead of every object of the world.
  void FindIslands();
  void FindIslandsChecked();                       // Debug builds: against Bullet's own pass, on the same state
  std::vector<btCollisionObject*> islandMembers_;  // the dynamic bodies of the last pass, in the world's order
  bool wholePassDue_ = false;                      // the last pass was over every object (islands not split)
};

// Bullet's dispatcher with one shortcut. The contact points of a pair of bodies that neither the
// solver nor a move can change (no dynamic body, both where they stood at the pass before) are
// those of the last pass: the pass works them out again from the same poses, to the same points,
// so it leaves the pair's manifold as it is (a trigger resting on the ground, a limb standing in
// the water).
class StepDispatcher : public btCollisionDispatcher {
 public:
  explicit StepDispatcher(btCollisionConfiguration* config);
  void dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info,
                                 btDispatcher* dispatcher) override;
  int64_t pass = 0;  // collision passes so far (the one under way, during a pass)
  // Room in the list of contact manifolds (a level's build: not at a fight's peak).
  void Reserve(int manifolds) { m_manifoldsPtr.reserve(manifolds); }
};

// World poses and chain versions of scene objects, shared between the bodies of one pass
// (siblings of a skeleton have the same ancestors). Valid only while no transform changes:
// Begin() starts a new pass. Results are bit for bit those of WorldPose and ChainVersion (the
// same operations in the same order, root first).
class PoseCache {
 public:
  void Begin(size_t objects);
  // Room for a pass over `objects` bodies, made now (a level's build) rather than at a fight's peak.
  void Reserve(size_t objects);
  uint64_t Chain(const SceneObject* o);
  void Pose(const SceneObject* o, glm::vec3& pos, glm::quat& rot, glm::vec3& scale);

 private:
  struct Slot {
    const SceneObject* key = nullptr;
    uint32_t stamp = 0;
    bool chained = false;
    bool posed = false;
    int parent = -1;  // the parent's slot (set with the chain)
    uint64_t chain = 0;
    glm::vec3 pos{0.0f};
    glm::quat rot{1, 0, 0, 0};
    glm::vec3 scale{1.0f};
  };
  size_t Find(const SceneObject* o);
  size_t ChainSlot(const SceneObject* o);
  void PoseAt(size_t i, glm::vec3& pos, glm::quat& rot, glm::vec3& scale);
  std::vector<Slot> slots_;
  size_t mask_ = 0;
  size_t used_ = 0;
  uint32_t stamp_ = 0;
  uint32_t resets_ = 0;                // table restarts, after which slot indices are stale
  const SceneObject* last_ = nullptr;  // the object of the last Chain, and its slot
  size_t lastSlot_ = 0;
};

// World poses and chain versions of what the pose pass reads (each polled body's object and its
// ancestors), kept between passes as a table in hierarchy order, parents first. A pass works out
// every chain version in one run down the table, with no lookups; a pose only when asked, root
// first. Results are bit for bit those of WorldPose and ChainVersion (the same operations in the
// same order). The table is made again when the bodies it serves change (their count, or the
// caller says so) or any object of any scene moves under another parent. (An object freed takes
// its subtree and so the bodies in it along: their count changes before the next pass.)
class PoseTree {
 public:
  bool Stale(size_t bodies) const;
  void Invalidate() { bodies_ = SIZE_MAX; }
  void Reserve(size_t bodies);                      // room, so that later builds allocate nothing
  void Build(const std::vector<BodyRec*>& bodies);  // sets each body's poseNode
  void Refresh();  // a new pass: chains read, the poses of changed chains forgotten (the others kept)
  uint64_t Chain(int node) const { return nodes_[static_cast<size_t>(node)].chain; }
  void Pose(int node, glm::vec3& pos, glm::quat& rot, glm::vec3& scale);

 private:
  struct Node {
    const SceneObject* object = nullptr;
    int parent = -1;
    bool posed = false;
    uint64_t chain = 0;
    glm::vec3 pos{0.0f};
    glm::quat rot{1, 0, 0, 0};
    glm::vec3 scale{1.0f};
  };
  int Add(const SceneObject* o);
  std::vector<Node> nodes_;
  // While building: node by object, open addressing, at most half full; emptied by stamp, so a
  // rebuild allocates nothing once the table has grown to the level's size.
  struct Slot {
    const SceneObject* key = nullptr;
    uint32_t stamp = 0;
    int node = -1;
  };
  std::vector<Slot> index_;
  uint32_t stamp_ = 0;
  size_t bodies_ = SIZE_MAX;
  uint64_t hierarchy_ = 0;
};

// Bullet's solver with room made ahead: its work arrays grow to the largest island step they have
// seen, and a level's first busy moments would otherwise grow them (from the heap) frame by frame.
class ReservedSolver : public btSequentialImpulseConstraintSolver {
 public:
  // Room for this many bodies (solver bodies, contacts, friction rows and joint rows for them).
  void Reserve(int bodies);

  // One pass over the rows, to the same bits as Bullet's (SolverRows.cpp).
  btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                btPersistentManifold** manifolds, int numManifolds, btTypedConstraint** constraints,
                                int numConstraints, const btContactSolverInfo& info, btIDebugDraw* draw) override;

 protected:
  // The joints' rows, set up to the same bits as Bullet's set-up (SolverJoints.cpp).
  void convertJoints(btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info) override;

 public:
  // The solver's bodies with their gyroscopic impulses from these rotations (PhysicsIntegrate.cpp;
  // none: Bullet's own pass).
  void SetBodySteps(BodySteps* steps) { steps_ = steps; }

 protected:
  void convertBodies(btCollisionObject** bodies, int numBodies, const btContactSolverInfo& info) override;

 private:
  // Some joint of this solve may solve itself in each pass (none of the game's kinds does).
  bool selfSolving_ = true;
  BodySteps* steps_ = nullptr;
  // Every row of this solve has a finite, nonzero effective mass (SolverRows.cpp).
  bool plainRows_ = false;
};

struct PhysicsWorld::Impl {
  Impl();
  ~Impl();

  // Room for 1024 contact manifolds and pair algorithms before Bullet takes more from the heap
  // (its 4096 each cost a level's start some 4 MB of first-touched pages; a busy level has a few
  // hundred pairs).
  static btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
  }

  // Bullet
  btDefaultCollisionConfiguration config{PoolSizes()};
  StepDispatcher dispatcher{&config};
  StepBroadphase broadphase;  // Bullet's, its rays walked the cheaper way (BroadphaseBox.h)
  ReservedSolver solver;
  StepWorld world{&dispatcher, &broadphase, &solver, &config};
  std::unique_ptr<btOverlapFilterCallback> filter;

  // Records
  std::unordered_map<const Collider*, std::unique_ptr<ColliderEntry>> entries;
  std::unordered_map<const Rigidbody*, std::unique_ptr<RbRec>> rbs;
  std::unordered_map<const Collider*, std::unique_ptr<BodyRec>> statics;  // by the collider they carry
  std::unordered_map<const Joint*, std::unique_ptr<JointRec>> joints;
  std::vector<BodyRec*> bodies;  // every built body, in build order
  static constexpr size_t kMaxSpareBodies = 256;
  static constexpr size_t kWarmRecords = 32;  // spare collider and Rigidbody records a level starts with
  // Records of destroyed bodies, kept for the next build: a collider switched on again or a shape
  // rebuilt as it scales (a tornado's funnel as it grows, a limb the beam shrinks) takes one
  // instead of a trip to the heap (Bullet's own blocks come back from its free lists).
  std::vector<std::unique_ptr<BodyRec>> spareBodies;
  // The same for the records of colliders and Rigidbodies switched off, and their map nodes (an
  // arrow's collider at each release, a kept tornado raised again).
  std::vector<std::unique_ptr<ColliderEntry>> spareEntries;
  std::vector<decltype(entries)::node_type> spareEntryNodes;
  std::vector<std::unique_ptr<RbRec>> spareRbs;
  std::vector<decltype(rbs)::node_type> spareRbNodes;
  std::vector<ColliderEntry*> buildSolids, buildTriggers;  // BuildRb's lists, kept between builds
  std::vector<ColliderEntry*> movedScratch;                // RemoveRigidbody's, kept likewise
  std::vector<BodyRec*> polled;                            // the bodies the pose pass reads: all but resting ones
  bool polledDirty = true;
  bool jointsDirty = true;             // the joint pass has bodies built or rested since it last ran
  size_t reservedFor = 0;              // the body count Bullet's arrays have room for (ReserveRoom)
  std::vector<BodyRec*> dynamicOrder;  // dynamic bodies, parents first
  bool orderDirty = true;
  // Bodies the sweep looks at (all but static and dynamic solid ones), in build order.
  std::vector<BodyRec*> movers;
  bool moversDirty = true;
  std::vector<RbRec*> requests;     // Rigidbodies that may hold requests not yet given to Bullet
  std::vector<RbRec*> teleports;    // Rigidbodies whose next step is a jump
  std::vector<RbRec*> restChanges;  // Rigidbodies asked to rest (until they can) or to wake
  std::unique_ptr<btOverlappingPairCallback> pairCounter;
  std::vector<std::unique_ptr<ColliderEntry>> graveyard;  // removed entries, freed after delivery
  // Work for the next sync, in registration order (Bullet's results depend on insertion order).
  std::vector<RbRec*> pendingRb;
  std::vector<ColliderEntry*> pendingStatic;
  std::vector<RbRec*> pendingMode;
  std::vector<JointRec*> jointList;  // every joint, in registration order
  PoseCache poses;                   // for the write-back pass
  PoseTree poseTree;                 // for the pose pass of Sync
  uint64_t nextSerial = 1;
  uint32_t settingsRevision = 0xFFFFFFFFu;
  int64_t steps = 0;
  float stepLength = 0.0f;  // of the last step
  bool delivering = false;

  // Contacts
  std::vector<ContactPair> prev, current, swept, exits, enters;
  static constexpr size_t kContactRoom = 512;

  bool WasTouching(const ColliderEntry* x, const ColliderEntry* y) const;

  // Registration
  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c);
  void AddRigidbody(Rigidbody* rb);
  void RemoveRigidbody(Rigidbody* rb);
  RbRec* FindOwner(const Collider* c, const Rigidbody* skip) const;
  void Attach(ColliderEntry* e, RbRec* owner);
  void Detach(ColliderEntry* e);

  // Building
  void Sync(bool forQuery);
  // The passes of Sync, in its order (PhysicsSync.cpp).
  void RefreshSettings();
  void BuildPending();
  void ReserveRoom();
  void WarmPairCache(int pairs);
  void ReadPoses(bool forQuery);
  void BuildEdited();
  void SwitchModes();
  void BuildJoints();
  void RefreshLists();
  void ApplyListedRequests();
  void WakeBodies();
  void RestBodies();
  void ListRest(RbRec* r);
  bool CanRest(const BodyRec* b) const;
  void SetBodyResting(BodyRec* b, bool resting);
  // A dynamic body at rest is a static one to Bullet's island pass (its joints out of the world
  // with it), so the bodies lying still cost that pass nothing; the step gives back, before its
  // islands, every one something awake reaches, with the bodies jointed to it (WakeParked).
  void ParkDynamic(BodyRec* b, bool park);
  void WakeParked();
  void UnparkJointed(BodyRec* b, bool touched);
  static bool JointIdle(const JointRec& jr);
  struct ParkWaker : StepWorld::IslandHook {
    Impl* impl = nullptr;
    void BeforeIslands() override { impl->WakeParked(); }
  } parkWaker;
  int parkedCount = 0;
  std::vector<BodyRec*> unparkScratch;
  // The contact pass's key records (a pair's collider serials, its time of impact, and the
  // manifold and point it comes from, or no manifold and its place among the sweep's hits), those
  // of the step before in the same order, the sorted ones, and which of them the pass keeps, in
  // sorted order (PhysicsContacts.cpp).
  struct ContactKey {
    uint64_t a = 0, b = 0;
    float toi = 1.0f;
    const btPersistentManifold* manifold = nullptr;
    int point = 0;
  };
  std::vector<ContactKey> contactKeys, lastContactKeys, sortedKeys;
  std::vector<uint32_t> contactPicks;
  void BuildRb(RbRec& r);
  void DestroyRbBodies(RbRec& r);
  void BuildStatic(ColliderEntry* e);
  void DestroyStatic(const Collider* c);
  std::unique_ptr<BodyRec> MakeBody(SceneObject* object, std::span<ColliderEntry* const> cols, BodyMode mode,
                                    bool trigger, RbRec* rb);
  void DestroyBody(BodyRec* b);
  void RetireBody(std::unique_ptr<BodyRec> b);  // after DestroyBody: kept for a later MakeBody
  void AddToWorld(BodyRec* b);
  void RemoveFromWorld(BodyRec* b);
  void ApplyMode(BodyRec* b);
  void SetDynamicMass(BodyRec* b);
  void DropJointsOf(BodyRec* b);
  void BuildJoint(JointRec& jr);
  void RecordPoses();
  void ApplyRequests(RbRec& r);
  void ListRequests(RbRec* r);
  void ListTeleport(RbRec* r);
  void KeepPrev(BodyRec* b);
  void Unlist(BodyRec* b);
  bool CheckEdits(const BodyRec* b);
  void SetBounds(BodyRec* b);              // the shape's local bounds and the sweep thresholds they give
  static void SetSleepSpeeds(BodyRec* b);  // a dynamic body's, from its Rigidbody (or the world's)
  bool Resize(BodyRec* b, const glm::vec3& pos, const glm::quat& rot, const glm::vec3& scale);

  // Stepping
  void Step(float dt);
  void WriteBack();
  void ArmHaste(BodyRec* b);  // its sleep delay applies from now on, and that of the bodies tied to it
  void Sweep();
  // No hit possible for `me` (a collider of `self`, or nullptr) within these swept bounds; with
  // `leaves`, the broadphase leaves its filter passes in those bounds are listed there.
  bool NothingIn(const BodyRec* self, const ColliderEntry* me, const btVector3& mn, const btVector3& mx,
                 std::vector<const btDbvtNode*>* leaves = nullptr);
  // Bullet's convexSweepTest over these leaves only, to the same results; false (nothing tested)
  // where it cannot vouch for that.
  static bool SweepLeaves(const btConvexShape* shape, const btTransform& from, const btTransform& to,
                          btCollisionWorld::ConvexResultCallback& cb, const std::vector<const btDbvtNode*>& leaves);
  std::vector<const btDbvtNode*> sweepLeaves;  // kept between steps
  int64_t sweepChecks = 0;                     // Debug builds: sweeps checked against Bullet's own
  bool AllTouching(const ColliderEntry* me, const BodyRec* other) const;  // every collider of it touched `me`
  std::vector<const btDbvtNode*> treeStack;                               // for NothingIn, kept between calls
  void GatherContacts();
  void Deliver(PhysicsWorld& self);
  void PurgePairs(ColliderEntry* e);
};

// Helpers shared by the physics sources.
uint64_t ChainVersion(const SceneObject* o);
void WorldPose(const SceneObject* o, glm::vec3& pos, glm::quat& rot, glm::vec3& scale);
// Room in this thread's scratch lists of the ray and overlap queries (Physics.cpp).
void WarmQueryScratch();
inline btVector3 ToBt(const glm::vec3& v) {
  return btVector3(v.x, v.y, v.z);
}
inline glm::vec3 ToGlm(const btVector3& v) {
  return glm::vec3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const glm::quat& q) {
  return btQuaternion(q.x, q.y, q.z, q.w);
}
inline glm::quat ToGlm(const btQuaternion& q) {
  return glm::quat(q.w(), q.x(), q.y(), q.z());
}
// The collider behind a body's child shape index (-1 or out of range: the first).
inline ColliderEntry* ColliderAt(const BodyRec* b, int index) {
  if (b->colliders.empty()) return nullptr;
  if (index >= 0 && index < static_cast<int>(b->colliders.size())) return b->colliders[static_cast<size_t>(index)];
  return b->colliders[0];
}
// A dynamic body's island falls asleep once every body in it has stayed under both speeds
// (m/s, rad/s) for kSleepDelay seconds. Bullet's defaults (0.8 m/s, 1 rad/s, 2 s) are both too
// loose on the way (a body sliding at 0.7 m/s counts as still) and too strict at rest (see
// ApplyMode); a lower speed makes the shorter delay safe. Half a second under those speeds is
// a body that has come to lie: a thrown ragdoll that lands settles within a few steps, and one
// still sliding or rolling is above them.
constexpr float kSleepSpeed = 0.3f;
constexpr float kSleepTurnRate = 1.5f;
constexpr float kSleepDelay = 0.5f;
// The extra sleep time a body gains per second spent under the sleep speeds, for a delay of its
// own shorter than the world's (0: none).
// The speed (m/s) a body with a sleep delay of its own must once have had since it turned dynamic
// before that delay applies: one that has fallen, not one that only starts to topple.
constexpr float kHasteArmSpeed = 1.0f;
inline float SleepHaste(float delay) {
  return delay > 0.0f && delay < kSleepDelay ? kSleepDelay / delay - 1.0f : 0.0f;
}
inline btTransform MakeTransform(const glm::vec3& p, const glm::quat& q) {
  return btTransform(ToBt(q), ToBt(p));
}
// Pose of a collider's shape origin relative to a body object's unscaled frame.
btTransform RelativePose(const glm::vec3& objPos, const glm::quat& objRot, const Collider& c);
// A contact between two colliders, keyed by their serials (the lower one is `a`); the normal
// and relative velocity are turned to match.
ContactPair MakePair(ColliderEntry* e0, ColliderEntry* e1, const btVector3& point, const btVector3& normalOn1,
                     const btVector3& v0, const btVector3& v1, float toi);
// The same, written into a pair in place (every field).
void FillPair(ContactPair& p, ColliderEntry* e0, ColliderEntry* e1, const btVector3& point, const btVector3& normalOn1,
              const btVector3& v0, const btVector3& v1, float toi);
// True when two bodies may touch at all (layers, groups, and solid pairs with no dynamic body).
bool BodiesMayTouch(const BodyRec* a, const BodyRec* b);
// The shape for one collider, scaled, centred on the collider's origin (center not applied).
std::unique_ptr<btCollisionShape> MakeShape(const Collider& c, const glm::vec3& scale);
// Gives a box shape the size of this collider at this world scale (MakeShape's box, in place).
void SizeBox(btBoxShape& box, const BoxCollider& c, const glm::vec3& scale);
glm::vec4 ShapeParams(const Collider& c);

}  // namespace engine
