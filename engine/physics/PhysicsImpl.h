#pragma once
// Internal to engine/physics: the Bullet side of the physics world. Not for game code.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/PhysicsWorld.h"

namespace engine {

class SceneObject;
class Transform;
class CollisionGroup;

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

struct BodyRec {
  std::unique_ptr<btRigidBody> bt;
  std::unique_ptr<btCollisionShape> shape;
  std::vector<std::unique_ptr<btCollisionShape>> childShapes;
  std::vector<ColliderEntry*> colliders;
  RbRec* rb = nullptr;  // set for a Rigidbody's main body
  SceneObject* object = nullptr;  // the transform this body follows or drives
  BodyMode mode = BodyMode::Static;
  bool trigger = false;
  bool inWorld = false;
  btTransform offset = btTransform::getIdentity();  // body frame in the object's (unscaled) frame
  btTransform offsetInv = btTransform::getIdentity();
  uint64_t chainVersion = 0;
  const CollisionGroup* group = nullptr;
  int layer = 0;
  int depth = 0;
  float sweepThreshold = 0.0f;  // metres per step above which the body is swept
  float ccdThreshold = 0.0f;    // its thinnest half-size, for Bullet's swept motion
  btTransform prev = btTransform::getIdentity();
  glm::vec3 builtScale{1.0f};
};

struct JointRec {
  Joint* j = nullptr;
  std::unique_ptr<btTypedConstraint> bt;
  BodyRec* a = nullptr;
  BodyRec* b = nullptr;
};

struct RbRec {
  Rigidbody* rb = nullptr;
  std::unique_ptr<BodyRec> main;
  std::vector<std::unique_ptr<BodyRec>> followers;  // triggers of a body that has solids
  std::vector<ColliderEntry*> attached;
  bool rebuild = true;
  bool modeDirty = false;
  bool hasPrev = false;
  btTransform prev = btTransform::getIdentity();  // main body pose after the last step (kept across rebuilds)
};

struct ContactPair {
  ColliderEntry* a = nullptr;  // older
  ColliderEntry* b = nullptr;  // younger
  float toi = 1.0f;            // time of impact within the step; swept hits < 1
  btVector3 point{0, 0, 0};
  btVector3 normalOnB{0, 1, 0};  // points from b toward a
  btVector3 relativeVelocity{0, 0, 0};  // a's velocity minus b's
};

struct PhysicsWorld::Impl {
  Impl();
  ~Impl();

  // Bullet
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::unique_ptr<btOverlapFilterCallback> filter;

  // Records
  std::unordered_map<const Collider*, std::unique_ptr<ColliderEntry>> entries;
  std::unordered_map<const Rigidbody*, std::unique_ptr<RbRec>> rbs;
  std::unordered_map<const Collider*, std::unique_ptr<BodyRec>> statics;  // by the collider they carry
  std::unordered_map<const Joint*, std::unique_ptr<JointRec>> joints;
  std::vector<BodyRec*> bodies;         // every built body, in build order
  std::vector<BodyRec*> dynamicOrder;   // dynamic bodies, parents first
  bool orderDirty = true;
  std::vector<std::unique_ptr<ColliderEntry>> graveyard;  // removed entries, freed after delivery
  // Work for the next sync, in registration order (Bullet's results depend on insertion order).
  std::vector<RbRec*> pendingRb;
  std::vector<ColliderEntry*> pendingStatic;
  std::vector<RbRec*> pendingMode;
  std::vector<JointRec*> jointList;  // every joint, in registration order
  uint64_t nextSerial = 1;
  uint32_t settingsRevision = 0xFFFFFFFFu;
  int64_t steps = 0;
  bool delivering = false;

  // Contacts
  std::vector<ContactPair> prev, current, swept, exits, enters;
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
  void BuildRb(RbRec& r);
  void DestroyRbBodies(RbRec& r);
  void BuildStatic(ColliderEntry* e);
  void DestroyStatic(const Collider* c);
  std::unique_ptr<BodyRec> MakeBody(SceneObject* object, const std::vector<ColliderEntry*>& cols, BodyMode mode,
                                    bool trigger, RbRec* rb);
  void DestroyBody(BodyRec* b);
  void AddToWorld(BodyRec* b);
  void RemoveFromWorld(BodyRec* b);
  void ApplyMode(BodyRec* b);
  void DropJointsOf(BodyRec* b);
  void BuildJoint(JointRec& jr);
  void RecordPoses();
  void ApplyRequests(RbRec& r);
  void Unlist(BodyRec* b);
  bool CheckEdits(BodyRec* b);

  // Stepping
  void Step(float dt);
  void WriteBack();
  void Sweep();
  void GatherContacts();
  void Deliver(PhysicsWorld& self);
  void PurgePairs(ColliderEntry* e);
};

// Helpers shared by the physics sources.
uint64_t ChainVersion(const SceneObject* o);
void WorldPose(const SceneObject* o, glm::vec3& pos, glm::quat& rot, glm::vec3& scale);
inline btVector3 ToBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
inline glm::vec3 ToGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
// The collider behind a body's child shape index (-1 or out of range: the first).
inline ColliderEntry* ColliderAt(const BodyRec* b, int index) {
  if (b->colliders.empty()) return nullptr;
  if (index >= 0 && index < static_cast<int>(b->colliders.size())) return b->colliders[static_cast<size_t>(index)];
  return b->colliders[0];
}
// True when two bodies may touch at all (layers, groups, and solid pairs with no dynamic body).
bool BodiesMayTouch(const BodyRec* a, const BodyRec* b);
// The shape for one collider, scaled, centred on the collider's origin (center not applied).
std::unique_ptr<btCollisionShape> MakeShape(const Collider& c, const glm::vec3& scale);
glm::vec4 ShapeParams(const Collider& c);

}  // namespace engine
