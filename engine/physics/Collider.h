#pragma once
// Colliders: the shapes the physics world simulates and queries.
//
// A collider takes the layer of its object and the object's world scale. It belongs to the
// nearest Rigidbody at or above its object (attachedRigidbody()); a collider with no Rigidbody
// above it is static. Static colliders may be moved by their transform: a moved static collider
// is promoted to an internal kinematic body from then on, so it keeps meeting everything.
//
// How colliders become bodies:
//   - all solid colliders of one Rigidbody (its own object and children without a Rigidbody of
//     their own) form one body: the collider's own shape when there is exactly one, otherwise a
//     compound shape in the Rigidbody object's frame;
//   - a Rigidbody whose colliders are all triggers is one body that has no contact response;
//   - a trigger collider on a Rigidbody that also has solid colliders is its own internal
//     kinematic body that follows its object.
// The shape parameters (center, size, radius, height, direction, isTrigger, world scale) are
// plain fields; the world notices changes before the next step or query. Convex hull points
// are only re-read after MarkShapeChanged().
//
// Disabling a collider (or its object, or destroying it) removes it from the world at once:
// pairs it was part of end silently, with no exit callback; if it is enabled again while still
// overlapping, a new enter follows.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;

enum class ColliderKind { Box, Sphere, Capsule, ConvexHull };

class Collider : public Component {
 public:
  Collider() = default;
  Collider(const Collider& other);

  virtual ColliderKind kind() const = 0;

  bool isTrigger = false;
  glm::vec3 center{0.0f};  // in the object's local space (scaled by the world scale)

  // The Rigidbody this collider moves with, or nullptr for a static collider. Known once the
  // collider is in the physics world (it is enabled and active in a scene).
  Rigidbody* attachedRigidbody() const;
  // True while the collider takes part in the simulation.
  bool inWorld() const { return world_ != nullptr; }
  int layer() const;

  void MarkShapeChanged() { ++shapeRevision_; }
  uint32_t shapeRevision() const { return shapeRevision_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  void* entry_ = nullptr;  // the world's record of this collider
  uint32_t shapeRevision_ = 0;
};

class BoxCollider : public Collider {
  ENGINE_COMPONENT(BoxCollider)
 public:
  ColliderKind kind() const override { return ColliderKind::Box; }
  glm::vec3 size{1.0f};  // full edge lengths
};

class SphereCollider : public Collider {
  ENGINE_COMPONENT(SphereCollider)
 public:
  ColliderKind kind() const override { return ColliderKind::Sphere; }
  float radius = 0.5f;  // scaled by the largest axis of the world scale
};

class CapsuleCollider : public Collider {
  ENGINE_COMPONENT(CapsuleCollider)
 public:
  ColliderKind kind() const override { return ColliderKind::Capsule; }
  float radius = 0.5f;
  float height = 2.0f;  // total, caps included
  int direction = 1;    // axis of the capsule: 0 X, 1 Y, 2 Z
};

class ConvexHullCollider : public Collider {
  ENGINE_COMPONENT(ConvexHullCollider)
 public:
  ColliderKind kind() const override { return ColliderKind::ConvexHull; }
  std::vector<glm::vec3> points;  // object space; call MarkShapeChanged() after editing
};

}  // namespace engine
