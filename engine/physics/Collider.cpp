/*
 * Connects colliders to the physics world and turns their plain fields into Bullet shapes.
 * Enabling a collider registers it with the scene's PhysicsWorld, and disabling it goes through
 * the world pointer kept on the collider. ShapeParams condenses the size fields into one
 * comparable vector, while MakeShape builds the Bullet shape for a given world scale, with boxes
 * sized by SizeBox. Neither of these applies the collider's center, so that offset has to come
 * from the caller.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsImpl.h"

namespace engine {

// The world pointer and the entry are not copied: a copy starts outside the world and gets its own
// registration when it is enabled.
Collider::Collider(const Collider& other)
    : Component(other), isTrigger(other.isTrigger), center(other.center), shapeRevision_(other.shapeRevision_) {}

void Collider::OnEnable() {
  if (Scene* s = scene()) s->System<PhysicsWorld>().Add(this);
}

void Collider::OnDisable() {
  if (world_) world_->Remove(this);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (!entry_) return nullptr;
  auto* e = static_cast<ColliderEntry*>(entry_);
  return e->owner ? e->owner->rb : nullptr;
}

int Collider::layer() const {
  return gameObject() ? gameObject()->layer() : 0;
}

// The last component tags the kind (box 0, sphere 1, capsule 2, hull 3), so a sphere of radius 2
// gives (2, 0, 0, 1). A hull contributes only its point count, so moving a point without adding
// one leaves the result the same.
glm::vec4 ShapeParams(const Collider& c) {
  switch (c.kind()) {
    case ColliderKind::Box: {
      auto& b = static_cast<const BoxCollider&>(c);
      return glm::vec4(b.size, 0.0f);
    }
    case ColliderKind::Sphere:
      return glm::vec4(static_cast<const SphereCollider&>(c).radius, 0, 0, 1);
    case ColliderKind::Capsule: {
      auto& k = static_cast<const CapsuleCollider&>(c);
      return glm::vec4(k.radius, k.height, static_cast<float>(k.direction), 2);
    }
    case ColliderKind::ConvexHull:
      return glm::vec4(static_cast<float>(static_cast<const ConvexHullCollider&>(c).points.size()), 0, 0, 3);
  }
  return glm::vec4(0.0f);
}

void SizeBox(btBoxShape& box, const BoxCollider& c, const glm::vec3& scale) {
  // Negative sizes and scales count by magnitude, and no half extent drops below 0.001: size (2,
  // 1, 0) at scale (1, -3, 1) gives (1, 1.5, 0.001).
  const glm::vec3 half = glm::max(glm::abs(c.size) * glm::abs(scale) * 0.5f, glm::vec3(1e-3f));
  // What Bullet's constructor does for these half extents (its default margin inside the box,
  // made safe for small boxes), so that a box sized again is the box built anew, bit for bit.
  box.btConvexInternalShape::setMargin(CONVEX_DISTANCE_MARGIN);
  box.setImplicitShapeDimensions(ToBt(half) -
                                 btVector3(CONVEX_DISTANCE_MARGIN, CONVEX_DISTANCE_MARGIN, CONVEX_DISTANCE_MARGIN));
  box.setSafeMargin(ToBt(half));
  // Bullet keeps the margin inside the box; thin boxes (arrows) need a thin margin.
  box.setMargin(glm::min(0.04f, 0.2f * glm::min(half.x, glm::min(half.y, half.z))));
}

std::unique_ptr<btCollisionShape> MakeShape(const Collider& c, const glm::vec3& scaleIn) {
  const glm::vec3 scale = glm::abs(scaleIn);
  const float maxScale = glm::max(scale.x, glm::max(scale.y, scale.z));
  switch (c.kind()) {
    case ColliderKind::Box: {
      auto box = std::make_unique<btBoxShape>(btVector3(1, 1, 1));
      SizeBox(*box, static_cast<const BoxCollider&>(c), scaleIn);
      return box;
    }
    case ColliderKind::Sphere:
      return std::make_unique<btSphereShape>(glm::max(1e-3f, static_cast<const SphereCollider&>(c).radius * maxScale));
    case ColliderKind::Capsule: {
      auto& k = static_cast<const CapsuleCollider&>(c);
      const int d = glm::clamp(k.direction, 0, 2);
      const float axisScale = scale[d];
      // The radius follows the larger of the two axes across the capsule, and the height follows
      // the axis along it.
      const float radiusScale = d == 0   ? glm::max(scale.y, scale.z)
                                : d == 1 ? glm::max(scale.x, scale.z)
                                         : glm::max(scale.x, scale.y);
      const float r = glm::max(1e-3f, k.radius * radiusScale);
      // Bullet wants the length between the cap centres, so both caps come off the total: height 2
      // and radius 0.5 leave 1. A height below two radii clamps to 0, which makes a sphere.
      const float cyl = glm::max(0.0f, k.height * axisScale - 2.0f * r);
      if (d == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
      if (d == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
      return std::make_unique<btCapsuleShape>(r, cyl);
    }
    case ColliderKind::ConvexHull: {
      auto& h = static_cast<const ConvexHullCollider&>(c);
      auto hull = std::make_unique<btConvexHullShape>();
      // The signed scale is used here, so a negative axis mirrors the points. Passing false puts
      // off the bounds, which makes the recalcLocalAabb call after the loop necessary.
      for (const glm::vec3& p : h.points) hull->addPoint(ToBt(p * scaleIn), false);
      // An empty hull still gets one point at the origin, so its bounds have something to enclose.
      if (h.points.empty()) hull->addPoint(btVector3(0, 0, 0), false);
      hull->recalcLocalAabb();
      hull->setMargin(0.01f);
      return hull;
    }
  }
  return std::make_unique<btSphereShape>(0.5f);
}

}  // namespace engine
