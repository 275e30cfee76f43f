#pragma once
// Position, rotation and scale of a scene object relative to its parent.
// Left-handed: +X right, +Y up, +Z forward. Euler angles in degrees, applied Z, then X, then Y;
// a positive yaw turns +Z toward +X, a positive pitch turns the nose down.
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject* owner) : owner_(owner) { stamp_ = ++epoch_; }
  ~Transform() { ++epoch_; }
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject* gameObject() const { return owner_; }
  Transform* parent() const;

  // Local pose.
  const glm::vec3& localPosition() const { return localPosition_; }
  const glm::quat& localRotation() const { return localRotation_; }
  const glm::vec3& localScale() const { return localScale_; }
  void SetLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    ++version_;
    stamp_ = ++epoch_;
  }
  void SetLocalRotation(const glm::quat& q) {
    localRotation_ = q;
    ++version_;
    stamp_ = ++epoch_;
  }
  void SetLocalScale(const glm::vec3& s) {
    localScale_ = s;
    ++version_;
    stamp_ = ++epoch_;
  }
  glm::vec3 localEulerAngles() const;
  void SetLocalEulerAngles(const glm::vec3& degrees);

  // World pose.
  glm::vec3 position() const;
  void SetPosition(const glm::vec3& p);
  glm::quat rotation() const;
  void SetRotation(const glm::quat& q);
  glm::vec3 eulerAngles() const;
  void SetEulerAngles(const glm::vec3& degrees);
  glm::vec3 lossyScale() const;
  void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);

  glm::vec3 forward() const;
  glm::vec3 right() const;
  glm::vec3 up() const;

  glm::mat4 localMatrix() const;
  glm::mat4 localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const;
  glm::vec3 TransformPoint(const glm::vec3& p) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
  glm::vec3 TransformDirection(const glm::vec3& d) const;
  glm::vec3 InverseTransformDirection(const glm::vec3& d) const;

  void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = glm::vec3(0, 1, 0));
  void Translate(const glm::vec3& worldDelta) { SetPosition(position() + worldDelta); }
  void Rotate(const glm::vec3& eulerDegrees);  // in local space, like a turn of the object itself

  // Increases on every change of this transform's local pose (not its parents').
  uint32_t version() const { return version_; }
  // Increases on every change of any transform's local pose or parent, and whenever a transform
  // is made or goes (the scene is single-threaded): a world matrix worked out when it last stood
  // still is the one a new working-out would give.
  static uint64_t epoch() { return epoch_; }
  // The epoch of this transform's making or last local change: no two transforms, nor two local
  // poses of one, share it.
  uint64_t stamp() const { return stamp_; }

  // Helpers for the conventions above.
  static glm::quat Euler(const glm::vec3& degrees);
  static glm::vec3 ToEuler(const glm::quat& q);  // degrees, each in [0, 360)
  static glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0, 1, 0));

 private:
  friend class SceneObject;
  SceneObject* owner_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  uint32_t version_ = 0;
  uint64_t stamp_ = 0;
  static inline uint64_t epoch_ = 0;
};

}  // namespace engine
