#pragma once
// A flat image in the world: a quad in its object's XY plane, facing -Z, size metres wide and
// tall before the object's scale. Drawn alpha-blended after opaque geometry.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

enum class SpriteShape : uint8_t {
  Image,  // the ImageRegistry image (white when 0)
  Disc,   // a soft round spot (shadows, glows) without an image
};

class SpriteRenderer : public Component {
  ENGINE_COMPONENT(SpriteRenderer)

 public:
  uint32_t image = 0;          // ImageRegistry id
  glm::vec4 color{1.0f};       // multiplies the image
  glm::vec2 size{1.0f, 1.0f};  // metres
  SpriteShape shape = SpriteShape::Image;
  bool flipX = false;
  bool billboard = false;  // turn to face the camera
  int sortingOrder = 0;    // higher draws later (on top) among sprites

  ~SpriteRenderer() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
