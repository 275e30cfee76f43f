#pragma once
// A jagged electric bolt between two points, shown for a short time after each Trigger().
// The ends are the source and destination objects when set, else the fixed points.
// The bolt's shape is made at Trigger and flickers (re-jags) a few times while visible.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/FxRandom.h"

namespace engine {

class SceneObject;

class LightningBolt : public Component {
  ENGINE_COMPONENT(LightningBolt)

 public:
  LightningBolt() = default;
  LightningBolt(const LightningBolt& other);
  ~LightningBolt() override;

  Ref<SceneObject> source;
  Ref<SceneObject> destination;
  glm::vec3 sourcePoint{0.0f};       // used when source is empty (world space)
  glm::vec3 destinationPoint{0.0f};  // used when destination is empty
  int segments = 12;
  float jaggedness = 0.12f;       // sideways offset as a fraction of the length
  float width = 0.12f;            // metres
  float duration = 0.25f;         // seconds visible after a trigger (scaled time)
  float flickerInterval = 0.05f;  // seconds between re-jags
  glm::vec4 color{0.75f, 0.9f, 1.0f, 1.0f};

  void Trigger();
  bool isVisible() const { return remaining_ > 0.0f; }
  float visibility() const { return duration > 0.0f ? remaining_ / duration : 0.0f; }  // 1 .. 0
  const std::vector<glm::vec3>& points() const { return points_; }                     // world space, source first
  glm::vec3 StartPosition() const;
  glm::vec3 EndPosition() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Rebuild();

  std::vector<glm::vec3> points_;
  FxRandom rng_;
  float remaining_ = 0.0f;
  float flicker_ = 0.0f;
};

}  // namespace engine
