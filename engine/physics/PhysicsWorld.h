#pragma once
// The physics world of one scene, over Bullet. Get it with scene.System<PhysicsWorld>().
//
// One fixed step (OnFixedStep, when Physics::autoSimulation; or Simulate):
//   1. sync: bodies added, removed or switched since the last step are (re)built; kinematic
//      bodies and moved static colliders take their transforms' world pose (only those whose
//      transform chain changed); dynamic bodies whose transform was set by game code are moved
//      there; pending velocities and forces are applied;
//   2. Bullet steps once by dt (continuous bodies use Bullet's swept motion clamping);
//   3. dynamic bodies that moved write their pose back to their transforms, parents first;
//   4. every kinematic body, moved static collider and trigger body that moved far enough in
//      the step to skip a collider 0.1 thick (0.1 + its own thinnest size; any distance when
//      Continuous) is swept from its
//      previous pose to its new one: the first collider hit that it was not touching already
//      counts as touched in this step, so a thin fast mover never passes a collider unseen.
//      Dynamic solid bodies rely on Bullet's swept motion instead (Continuous mode), which
//      stops them at solid colliders; they are not swept against triggers;
//   5. contact changes are delivered: first every pair that stopped touching (exit), ordered by
//      the ages of its two colliders; then every pair that started (enter), ordered by time of
//      impact within the step (swept hits first), then by the colliders' ages. Each event goes to
//      the older collider's side first, then the younger's; on each side to the live
//      PhysicsCallbacks components of the collider's object in component order, then of its
//      Rigidbody's object when that is another object. A pair involving a collider that left the
//      world during delivery is skipped. Triggers give OnTriggerEnter/Exit, solid pairs with at
//      least one dynamic body OnCollisionEnter/Exit. Kinematic-vs-kinematic, kinematic-vs-static
//      and trigger-vs-anything pairs all report.
// Only contacts with negative distance (real overlap) count as touching.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/SceneSystem.h"
#include "engine/physics/Physics.h"

namespace engine {

class Collider;
class Rigidbody;
class Joint;

class PhysicsWorld : public SceneSystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  void OnFixedStep(float dt) override;
  void Simulate(float dt);
  void SyncTransforms();

  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t mask, RaycastHit& hit);
  void RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t mask,
                  std::vector<RaycastHit>& out);
  void OverlapSphere(const glm::vec3& center, float radius, uint32_t mask, std::vector<Collider*>& out);
  bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, float maxDistance, uint32_t mask,
                  RaycastHit& hit);

  // Introspection for tests and tools.
  int bodyCount() const;
  int awakeDynamicCount() const;
  int64_t stepCount() const;
  // The age of a collider in the world (smaller is older); 0 when not in the world.
  uint64_t ColliderSerial(const Collider* c) const;

  // Registration, called by the components themselves.
  void Add(Collider* c);
  void Remove(Collider* c);
  void Add(Rigidbody* rb);
  void Remove(Rigidbody* rb);
  void Add(Joint* j);
  void Remove(Joint* j);
  void Touch(Rigidbody* rb);             // mode fields changed
  void ForwardRequests(Rigidbody* rb);   // velocities / forces set: push to Bullet now if built
  void NoteTeleport(Rigidbody* rb);      // its next step places it without a sweep
  void NoteResting(Rigidbody* rb);       // asked to rest or to wake
  void NoteSleepDelay(Rigidbody* rb);    // its sleep delay changed
  void NoteSolverPasses(Rigidbody* rb);  // its solver passes changed
  void NoteSleepSpeeds(Rigidbody* rb);   // its sleep speeds changed
  glm::vec3 Velocity(const Rigidbody* rb, bool angular) const;
  bool IsSleeping(const Rigidbody* rb) const;
  glm::vec3 CenterOfMass(const Rigidbody* rb) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
