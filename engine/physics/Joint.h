#pragma once
// A joint ties the Rigidbody of its object to connectedBody (a Rigidbody elsewhere, usually the
// parent part of a body). The joint frame is anchor + axis in this object's local space; the
// matching frame on the connected body is taken from the pose both objects have when the joint
// is first enabled (the rest pose), and kept from then on, also across kinematic/dynamic
// switches. Joints act only while at least one of the two bodies is dynamic.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

enum class JointKind { ConeTwist, Hinge };

class Joint : public Component {
 public:
  Joint() = default;
  Joint(const Joint& other);

  virtual JointKind jointKind() const = 0;

  Ref<Rigidbody> connectedBody;
  glm::vec3 anchor{0.0f};                     // this object's local space
  glm::vec3 axis{0.0f, 1.0f, 0.0f};           // twist axis (cone-twist) or hinge axis, local space
  glm::vec3 secondaryAxis{1.0f, 0.0f, 0.0f};  // completes the frame; orthogonalised

  // The rest relation, filled on first enable: the joint frame in the connected object's space.
  bool configured = false;
  glm::vec3 connectedAnchor{0.0f};
  glm::quat connectedFrame{1.0f, 0.0f, 0.0f, 0.0f};

  // The joint frame in this object's space: X is the axis for cone-twist joints, Z for hinges
  // (Bullet's conventions); secondaryAxis fixes the roll.
  glm::quat LocalFrame() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  void* record_ = nullptr;
};

// Shoulders, hips, neck: a cone of swing around the axis plus a twist about it (degrees).
class ConeTwistJoint : public Joint {
  ENGINE_COMPONENT(ConeTwistJoint)
 public:
  JointKind jointKind() const override { return JointKind::ConeTwist; }
  float swingSpan1 = 45.0f;  // about secondaryAxis
  float swingSpan2 = 45.0f;  // about axis x secondaryAxis
  float twistSpan = 20.0f;
};

// Elbows, knees: rotation about the axis only, between the limits (degrees, 0 = rest pose).
class HingeJoint : public Joint {
  ENGINE_COMPONENT(HingeJoint)
 public:
  JointKind jointKind() const override { return JointKind::Hinge; }
  float lowerLimit = -90.0f;
  float upperLimit = 0.0f;
};

}  // namespace engine
