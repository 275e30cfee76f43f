#pragma once
// Components that want physics callbacks of their object derive from this. The physics world
// collects trigger and collision changes during a step and delivers them after it, in a fixed
// order, to every PhysicsCallbacks component on both objects of each pair.
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class Collider;

struct Collision {
  Collider* collider = nullptr;  // the other collider
  glm::vec3 point{0.0f};         // a contact point in world space
  glm::vec3 normal{0.0f};        // contact normal pointing toward this object
  glm::vec3 relativeVelocity{0.0f};
};

class PhysicsCallbacks : public Component {
 public:
  virtual void OnTriggerEnter(Collider* other) {}
  virtual void OnTriggerExit(Collider* other) {}
  virtual void OnCollisionEnter(const Collision& collision) {}
  virtual void OnCollisionExit(const Collision& collision) {}
};

}  // namespace engine
