#pragma once
// Appends screen-space triangles to a UIDrawList, merging consecutive geometry that shares an
// image and a clip rectangle into one command. Graphics build their geometry through it.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/ui/UIDrawList.h"

namespace engine {

// RGBA8 with R in the lowest byte, from a 0..1 colour.
uint32_t PackColor(const glm::vec4& c);

class UIDrawBuilder {
 public:
  explicit UIDrawBuilder(UIDrawList& list) : list_(list) {}

  // Geometry that follows uses this image (0: white) and clip (width 0: none).
  void SetState(uint32_t image, bool alphaOnlyImage, const glm::vec4& clip);
  uint32_t AddVertex(glm::vec2 position, glm::vec2 uv, uint32_t color);
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
  // A quad given in local units through a world matrix; uv0 at (min.x, min.y), uv1 at (max.x, max.y).
  void AddQuad(const glm::mat4& world, glm::vec2 min, glm::vec2 max, glm::vec2 uv0, glm::vec2 uv1, uint32_t color);

  UIDrawList& list() { return list_; }

 private:
  UIDrawList& list_;
  uint32_t image_ = 0;
  bool alphaOnly_ = false;
  glm::vec4 clip_{0.0f};
};

inline glm::vec2 ToScreen(const glm::mat4& world, glm::vec2 local) {
  return glm::vec2(world * glm::vec4(local, 0.0f, 1.0f));
}

}  // namespace engine
