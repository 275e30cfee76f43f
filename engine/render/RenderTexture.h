#pragma once
// Textures that a camera draws into instead of the screen (a shop's item preview, say).
//
// A render texture is an ImageRegistry id like any picture, so a UI image shows it by setting
// its `image`; a camera draws into it when its `targetTexture` holds the id. The GL renderer
// draws every enabled target camera into its texture each frame, before the screen. On the CPU
// side the image has a size and no pixels: headless (no renderer) nothing is drawn and a UI image
// showing it is a plain colour.
//
//   uint32_t rt = RenderTexture::Create("shop-preview", 512, 512);
//   previewCamera->targetTexture = rt;
//   uiImage->image = rt;
#include <cstdint>
#include <string>

#include <glm/glm.hpp>

namespace engine {

class RenderTexture {
 public:
  // Registers a render texture of this size in pixels (clamped to 1 .. 4096) and returns its
  // image id. The same name gives the same texture again (resized when the size differs).
  static uint32_t Create(const std::string& name, int width, int height);
  // Whether this image id is a render texture.
  static bool Is(uint32_t image);
  // Its size in pixels; (0, 0) for an id that is not a render texture.
  static glm::ivec2 Size(uint32_t image);
  // The colour a target is cleared to before its camera draws (straight RGBA; default clear).
  static void SetClearColor(uint32_t image, const glm::vec4& rgba);
  static glm::vec4 ClearColor(uint32_t image);
};

}  // namespace engine
