/*
 * Builds a joint's local frame and registers the joint with the physics world. On the first enable
 * with a connected body, the anchor and frame go through world space into that body's space and
 * are stored as the rest relation. Later enables reuse it, whatever pose the bodies have by then.
 */
#include "engine/physics/Joint.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

// The rest relation is copied together with its configured flag, so a copy of a configured joint
// does not measure it again. The world pointer and record start out null.
Joint::Joint(const Joint& other)
    : Component(other),
      connectedBody(other.connectedBody),
      anchor(other.anchor),
      axis(other.axis),
      secondaryAxis(other.secondaryAxis),
      configured(other.configured),
      connectedAnchor(other.connectedAnchor),
      connectedFrame(other.connectedFrame) {}

glm::quat Joint::LocalFrame() const {
  // Columns (axis, secondary, axis x secondary): X is the twist axis. Hinges use (s, t, axis)
  // so that Z is the hinge axis, as Bullet's hinge expects.
  glm::vec3 a = glm::length(axis) > 1e-6f ? glm::normalize(axis) : glm::vec3(0, 1, 0);
  glm::vec3 s = secondaryAxis - a * glm::dot(secondaryAxis, a);
  // A secondary axis parallel to the axis leaves nothing after the projection, so a world unit
  // axis is projected instead. Axis (0, 1, 0) with secondary (0, 2, 0) falls back to (1, 0, 0).
  if (glm::length(s) < 1e-4f) s = glm::abs(a.x) < 0.9f ? glm::vec3(1, 0, 0) - a * a.x : glm::vec3(0, 1, 0) - a * a.y;
  s = glm::normalize(s);
  const glm::vec3 t = glm::cross(a, s);
  if (jointKind() == JointKind::Hinge) return glm::normalize(glm::quat_cast(glm::mat3(s, t, a)));
  return glm::normalize(glm::quat_cast(glm::mat3(a, s, t)));
}

void Joint::OnEnable() {
  Scene* s = scene();
  if (!s) return;
  // Without a connected body the flag stays false, so a later enable can still take the rest pose.
  if (!configured) {
    if (Rigidbody* other = connectedBody.get()) {
      const Transform& me = transform();
      const Transform& them = other->transform();
      const glm::vec3 worldAnchor = me.TransformPoint(anchor);
      const glm::quat worldFrame = me.rotation() * LocalFrame();
      connectedAnchor = them.InverseTransformPoint(worldAnchor);
      connectedFrame = glm::normalize(glm::inverse(them.rotation()) * worldFrame);
      configured = true;
    }
  }
  s->System<PhysicsWorld>().Add(this);
}

void Joint::OnDisable() {
  if (world_) world_->Remove(this);
}

}  // namespace engine
