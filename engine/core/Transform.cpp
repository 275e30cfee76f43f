#include "engine/core/Transform.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/SceneObject.h"

namespace engine {

Transform* Transform::parent() const {
  SceneObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

glm::quat Transform::Euler(const glm::vec3& d) {
  const glm::vec3 r = glm::radians(d);
  const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  return qy * qx * qz;
}

glm::vec3 Transform::ToEuler(const glm::quat& qIn) {
  const glm::quat q = glm::normalize(qIn);
  const glm::mat3 m = glm::mat3_cast(q);
  // m = Ry * Rx * Rz; m[col][row]. Row 1 of column 2 is -sin(x).
  float sx = -m[2][1];
  sx = glm::clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold the roll into the yaw.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
  for (int i = 0; i < 3; ++i) {
    deg[i] = std::fmod(deg[i], 360.0f);
    if (deg[i] < 0) deg[i] += 360.0f;
    if (deg[i] >= 359.9999f) deg[i] = 0.0f;
  }
  return deg;
}

glm::quat Transform::LookRotation(const glm::vec3& fwdIn, const glm::vec3& upIn) {
  if (glm::dot(fwdIn, fwdIn) < 1e-12f) return glm::quat(1, 0, 0, 0);
  const glm::vec3 f = glm::normalize(fwdIn);
  glm::vec3 r = glm::cross(upIn, f);  // left-handed: right = up x forward
  if (glm::dot(r, r) < 1e-12f) {
    r = glm::cross(glm::abs(f.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0), f);
  }
  r = glm::normalize(r);
  const glm::vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: local X, Y, Z in world space
  return glm::normalize(glm::quat_cast(m));
}

glm::vec3 Transform::localEulerAngles() const {
  return ToEuler(localRotation_);
}
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
  SetLocalRotation(Euler(degrees));
}

glm::mat4 Transform::localMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
  m *= glm::mat4_cast(localRotation_);
  m = glm::scale(m, localScale_);
  return m;
}

namespace {

// World matrices worked out since the last change of any transform, by transform: asked again
// (a bot or a camera reading the same parts between two frames), they are given as they were
// made, bit for bit. After a change elsewhere an entry still stands when the stamps up its chain
// of parents are the ones it was made from (the same transforms, in the same local poses): a
// body that stands still keeps its matrices while others move.
struct MatrixCache {
  static constexpr int kDepth = 12;  // chains deeper than this are worked out afresh
  struct Entry {
    const Transform* key = nullptr;
    uint64_t epoch = 0;
    int depth = -1;  // of the chain below; -1: none kept
    uint64_t chain[kDepth];
    glm::mat4 m{1.0f};
  };
  static constexpr size_t kSize = 64;
  Entry entries[kSize];
  Entry& At(const Transform* t) { return entries[(reinterpret_cast<uintptr_t>(t) >> 4) * 0x9E3779B97F4A7C15ull >> 58]; }
};

// The entry holds t's matrix as it would be worked out now.
bool Current(MatrixCache::Entry& e, const Transform* t, uint64_t epoch) {
  if (e.key != t) return false;
  if (e.epoch == epoch) return true;
  if (e.depth < 0) return false;
  int i = 0;
  for (const Transform* p = t; p; p = p->parent(), ++i)
    if (i == e.depth || e.chain[i] != p->stamp()) return false;
  if (i != e.depth) return false;
  e.epoch = epoch;
  return true;
}

void Keep(MatrixCache::Entry& e, const Transform* t, uint64_t epoch, const glm::mat4& m) {
  e.key = t;
  e.epoch = epoch;
  e.m = m;
  int i = 0;
  for (const Transform* p = t; p; p = p->parent(), ++i) {
    if (i == MatrixCache::kDepth) {
      e.depth = -1;
      return;
    }
    e.chain[i] = p->stamp();
  }
  e.depth = i;
}

MatrixCache toWorld, toLocal;

}  // namespace

glm::mat4 Transform::localToWorldMatrix() const {
  MatrixCache::Entry& e = toWorld.At(this);
  if (Current(e, this, epoch_)) return e.m;
  glm::mat4 m = localMatrix();
  for (const Transform* p = parent(); p; p = p->parent()) m = p->localMatrix() * m;
  Keep(e, this, epoch_, m);
  return m;
}

glm::mat4 Transform::worldToLocalMatrix() const {
  MatrixCache::Entry& e = toLocal.At(this);
  if (Current(e, this, epoch_)) return e.m;
  const glm::mat4 m = glm::inverse(localToWorldMatrix());
  Keep(e, this, epoch_, m);
  return m;
}

glm::vec3 Transform::position() const {
  const Transform* p = parent();
  if (!p) return localPosition_;
  return glm::vec3(p->localToWorldMatrix() * glm::vec4(localPosition_, 1.0f));
}

void Transform::SetPosition(const glm::vec3& world) {
  const Transform* p = parent();
  if (!p) {
    SetLocalPosition(world);
    return;
  }
  SetLocalPosition(glm::vec3(p->worldToLocalMatrix() * glm::vec4(world, 1.0f)));
}

glm::quat Transform::rotation() const {
  glm::quat q = localRotation_;
  for (const Transform* p = parent(); p; p = p->parent()) q = p->localRotation_ * q;
  return q;
}

void Transform::SetRotation(const glm::quat& world) {
  const Transform* p = parent();
  if (!p) {
    SetLocalRotation(world);
    return;
  }
  SetLocalRotation(glm::normalize(glm::inverse(p->rotation()) * world));
}

glm::vec3 Transform::eulerAngles() const {
  return ToEuler(rotation());
}
void Transform::SetEulerAngles(const glm::vec3& degrees) {
  SetRotation(Euler(degrees));
}

glm::vec3 Transform::lossyScale() const {
  glm::vec3 s = localScale_;
  for (const Transform* p = parent(); p; p = p->parent()) s *= p->localScale_;
  return s;
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
  SetPosition(p);
  SetRotation(q);
}

glm::vec3 Transform::forward() const {
  return rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 Transform::right() const {
  return rotation() * glm::vec3(1, 0, 0);
}
glm::vec3 Transform::up() const {
  return rotation() * glm::vec3(0, 1, 0);
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
  return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
  return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::TransformDirection(const glm::vec3& d) const {
  return rotation() * d;
}
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const {
  return glm::inverse(rotation()) * d;
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
  SetRotation(LookRotation(target - position(), worldUp));
}

void Transform::Rotate(const glm::vec3& eulerDegrees) {
  SetLocalRotation(glm::normalize(localRotation_ * Euler(eulerDegrees)));
}

}  // namespace engine
