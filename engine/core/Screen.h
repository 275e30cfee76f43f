#pragma once
// The size of the screen in pixels (origin bottom left). The window backend keeps it current;
// headless it stays at the portrait default.
namespace engine {

struct Screen {
  static inline int width = 720;
  static inline int height = 1280;
  static inline float dpi = 96.0f;
};

}  // namespace engine
