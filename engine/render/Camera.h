#pragma once
// A perspective camera. Screen points are pixels of engine::Screen with the origin at the
// bottom left; a screen point's z is the distance in metres along the camera's forward axis.
// The view looks along the object's +Z, with +Y up and +X right (left-handed).
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
  glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
  ENGINE_COMPONENT(Camera)

 public:
  float fieldOfView = 60.0f;     // vertical, degrees
  float nearClipPlane = 0.3f;    // metres
  float farClipPlane = 1000.0f;  // metres
  bool isMain = true;            // candidates for main(); a preview camera sets this false
  int depth = 0;                 // lower draws first when several cameras are enabled
  // A RenderTexture image id: the camera draws into that texture instead of the screen, its
  // aspect is the texture's, and it is never main(). 0: the screen.
  uint32_t targetTexture = 0;

  // The enabled main camera (the first enabled one when none is marked main), or nullptr.
  static Camera* main();

  float aspect() const;                // Screen width / height (the target texture's when it has one)
  glm::mat4 viewMatrix() const;        // world -> camera space (+Z forward)
  glm::mat4 projectionMatrix() const;  // camera space -> clip space (GL depth -1..1)
  glm::mat4 viewProjectionMatrix() const { return projectionMatrix() * viewMatrix(); }

  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;       // z < 0: behind the camera
  glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;  // x, y in 0..1
  glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
  Ray ScreenPointToRay(const glm::vec2& screen) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 public:
  ~Camera() override;
};

}  // namespace engine
