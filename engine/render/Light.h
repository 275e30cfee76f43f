#pragma once
// The sun: one directional light shining along its object's +Z axis.
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class Light : public Component {
  ENGINE_COMPONENT(Light)

 public:
  glm::vec3 color{1.0f, 0.95f, 0.85f};  // warm white
  float intensity = 1.0f;

  glm::vec3 direction() const;  // unit vector the light travels along
  static Light* main();         // the first enabled light, or nullptr
  ~Light() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
