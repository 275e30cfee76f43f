/*
 * Places cameras in the world and converts points between world, viewport and screen space.
 * Enabled cameras register in a shared RenderList, which main() searches for the one that draws
 * the screen. The screen conversions go through the viewport ones, which use the same field of
 * view, aspect and pose as the matrices, so picking agrees with the picture.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderTexture.h"

namespace engine {

Camera* Camera::main() {
  Camera* fallback = nullptr;
  for (Camera* c : RenderList<Camera>::all()) {
    if (c->targetTexture != 0) continue;  // draws into a texture, not the screen
    if (c->isMain) return c;
    if (!fallback) fallback = c;
  }
  return fallback;
}

void Camera::OnEnable() {
  RenderList<Camera>::Add(this);
}
void Camera::OnDisable() {
  RenderList<Camera>::Remove(this);
}
// A camera destroyed while still listed would leave main() a dangling pointer.
Camera::~Camera() {
  RenderList<Camera>::Remove(this);
}

float Camera::aspect() const {
  if (targetTexture != 0) {
    const glm::ivec2 size = RenderTexture::Size(targetTexture);
    if (size.x > 0 && size.y > 0) return static_cast<float>(size.x) / static_cast<float>(size.y);
  }
  return Screen::height > 0 ? static_cast<float>(Screen::width) / static_cast<float>(Screen::height) : 1.0f;
}

glm::mat4 Camera::viewMatrix() const {
  const Transform& t = transform();
  // The object's scale is left out, so a scaled parent cannot stretch the view.
  const glm::mat4 world = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
  return glm::inverse(world);
}

glm::mat4 Camera::projectionMatrix() const {
  return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& vp) const {
  const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  // With a 60 degree field of view, aspect 0.5625 and vp (1, 0.5, 10), this gives about (3.25, 0,
  // 10).
  const glm::vec3 local((vp.x * 2.0f - 1.0f) * vp.z * tanHalf * aspect(), (vp.y * 2.0f - 1.0f) * vp.z * tanHalf, vp.z);
  const Transform& t = transform();
  return t.position() + t.rotation() * local;
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
  const Transform& t = transform();
  const glm::vec3 local = glm::inverse(t.rotation()) * (world - t.position());
  const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  // A point in the camera's own plane has no projection; the centre is returned rather than
  // dividing by zero.
  if (std::abs(local.z) < 1e-6f) return glm::vec3(0.5f, 0.5f, local.z);
  const float x = local.x / (local.z * tanHalf * aspect());
  const float y = local.y / (local.z * tanHalf);
  return glm::vec3(x * 0.5f + 0.5f, y * 0.5f + 0.5f, local.z);
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& s) const {
  const float w = static_cast<float>(Screen::width > 0 ? Screen::width : 1);
  const float h = static_cast<float>(Screen::height > 0 ? Screen::height : 1);
  return ViewportToWorldPoint(glm::vec3(s.x / w, s.y / h, s.z));
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  const glm::vec3 v = WorldToViewportPoint(world);
  return glm::vec3(v.x * static_cast<float>(Screen::width), v.y * static_cast<float>(Screen::height), v.z);
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
  // Both points lie on one line through the camera, so the ray starts on the near plane, not at
  // the camera.
  const glm::vec3 nearPoint = ScreenToWorldPoint(glm::vec3(screen, nearClipPlane));
  const glm::vec3 farPoint = ScreenToWorldPoint(glm::vec3(screen, farClipPlane));
  return Ray{nearPoint, glm::normalize(farPoint - nearPoint)};
}

}  // namespace engine
