#pragma once
// Text floating in the world (damage and money pop-ups), always facing the camera.
// The renderer draws it with the UI font once one is registered (WorldText::fontImage and
// the glyph callback below); until then world texts are kept but not drawn.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class WorldText : public Component {
  ENGINE_COMPONENT(WorldText)

 public:
  std::string text;
  glm::vec4 color{1.0f};
  float height = 0.5f;  // metres, cap height of a line
  bool outline = true;  // a dark rim for legibility

  ~WorldText() override;

  // One glyph quad in text units (1 = line height, the line between y 0 and 1, x from 0 to
  // the width); uvMin is the atlas uv at the quad's min (bottom-left) corner, uvMax at its max
  // (top-right) corner. Filled by the font owner (engine::Fonts).
  struct Glyph {
    glm::vec2 min, max;
    glm::vec2 uvMin, uvMax;
  };
  using LayoutFn = std::function<void(const std::string& text, std::vector<Glyph>& out, float& width)>;
  static inline uint32_t fontImage = 0;  // ImageRegistry id of the alpha-coverage atlas
  static inline LayoutFn layout;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
