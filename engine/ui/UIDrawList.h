#pragma once
// What the UI system hands the renderer each frame: screen-space triangles in draw order
// (back to front), batched by image and clip rectangle. Positions are screen pixels with the
// origin at the bottom left; uv (0,0) is the image's top-left texel.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

struct UIVertex {
  glm::vec2 position;
  glm::vec2 uv;
  uint32_t color;  // RGBA8, R in the lowest byte
};

struct UIDrawCommand {
  uint32_t image = 0;           // ImageRegistry id; 0: white
  bool alphaOnlyImage = false;  // the image's alpha is coverage (font atlas): colour comes from the vertex
  glm::vec4 clip{0, 0, 0, 0};   // x, y, width, height in pixels; width 0: no clipping
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

// Where the UI paints over the whole screen with an opaque, untextured rectangle (a loading
// screen's backdrop): nothing drawn before it shows, the 3D scene included.
struct UIOpaqueCover {
  size_t command = 0;       // the command holding the rectangle
  uint32_t firstIndex = 0;  // the rectangle's first index; what comes before it is hidden
};

struct UIDrawList {
  std::vector<UIVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<UIDrawCommand> commands;
  void Clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
  }
  // The last rectangle that covers a screen of this size (pixels) on its own, if any.
  std::optional<UIOpaqueCover> LastOpaqueCover(const glm::vec2& screenSize) const;
};

}  // namespace engine
