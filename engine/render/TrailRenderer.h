#pragma once
// A fading ribbon behind a moving object (arrow trails). Points are recorded in LateUpdate
// on scaled time and live for `time` seconds; the ribbon turns to face the camera.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class TrailRenderer : public Component {
  ENGINE_COMPONENT(TrailRenderer)

 public:
  struct Point {
    glm::vec3 position;
    float age;  // seconds
  };

  TrailRenderer() = default;
  TrailRenderer(const TrailRenderer& other);
  ~TrailRenderer() override;

  float time = 0.3f;         // seconds a point lives
  float startWidth = 0.08f;  // metres at the object
  float endWidth = 0.0f;     // metres at the tail
  glm::vec4 startColor{1.0f, 1.0f, 1.0f, 0.8f};
  glm::vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};
  float minVertexDistance = 0.1f;  // metres between recorded points
  bool emitting = true;            // false: no new points, the tail fades out
  bool additive = false;
  int maxPoints = 64;

  void Clear() { points_.clear(); }
  const std::vector<Point>& points() const { return points_; }  // oldest first

  // Ages the points and records the current position (LateUpdate does this each frame).
  void Step(float dt);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  std::vector<Point> points_;
};

}  // namespace engine
