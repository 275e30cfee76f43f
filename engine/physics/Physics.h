#pragma once
// Physics settings and queries of the current scene's physics world.
//
// Queries see the world as it is now: bodies added, switched or moved since the last step are
// brought up to date first. Layer masks filter by "layer bit in mask". Triggers are hit unless
// queriesHitTriggers is false. Results come in a stable order (ray casts by distance, then by
// collider age; overlaps by collider age: the order colliders entered the world).
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/Layers.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
  Collider* collider = nullptr;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
  Rigidbody* rigidbody() const;
  Transform* transform() const;
};

class Physics {
 public:
  // When false, the fixed step does not simulate (level building turns it off); Simulate still works.
  static inline bool autoSimulation = true;
  static inline bool queriesHitTriggers = true;

  static glm::vec3 gravity();
  static void SetGravity(const glm::vec3& g);  // default (0, -9.81, 0)

  // Layer collision matrix: pairs of layers whose colliders ignore each other (symmetric).
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
  // The layers a layer meets.
  static uint32_t CollisionMask(int layer);
  static uint32_t settingsRevision();
  // Gravity, matrix and flags back to their defaults.
  static void ResetSettings();

  // One manual step of the current scene's world, with callbacks.
  static void Simulate(float dt);
  static void SyncTransforms();

  static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask,
                      RaycastHit& hit);
  static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance = 1e6f,
                      uint32_t layerMask = LayerMask::All) {
    return Raycast(origin, direction, maxDistance, layerMask, hit);
  }
  static std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                            float maxDistance = 1e6f, uint32_t layerMask = LayerMask::All);
  static std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius,
                                              uint32_t layerMask = LayerMask::All);
  // The same into the caller's vector (cleared first), which keeps its room from call to call:
  // a steady game makes no allocation for it.
  static void OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& results,
                            uint32_t layerMask = LayerMask::All);
  static bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                         float maxDistance = 1e6f, uint32_t layerMask = LayerMask::All);
};

}  // namespace engine
