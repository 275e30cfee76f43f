#pragma once
// CPU-side RGBA8 images (generated icons, the font atlas, patterns). The renderer uploads an
// image to the GPU the first time it is drawn and again whenever its version changes; headless
// nothing is uploaded. Ids are stable for the run; 0 means "no image" (plain colour).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, rows from the top
  uint32_t version = 1;       // bump after changing pixels
  bool filterLinear = true;
  bool repeat = false;
  std::string name;
  // Paints the pixels when they are first asked for (Pixels()), for images made by code that
  // nobody may ever draw: headless nothing is painted, a window paints what it shows.
  std::function<void(Image&)> painter;

  // The pixels, painted first if they are still to come.
  const std::vector<uint8_t>& Pixels() {
    if (painter) {
      auto paint = std::move(painter);
      painter = nullptr;
      paint(*this);
    }
    return rgba;
  }
};

class ImageRegistry {
 public:
  static uint32_t Add(Image image);               // returns its id (>= 1)
  static Image* Get(uint32_t id);                 // nullptr for 0 or unknown ids
  static uint32_t Find(const std::string& name);  // 0 when absent
  static void Clear();
  static size_t count();
  // Paints the first image whose pixels are still to come; false when none is left. The window
  // calls it in a frame's spare time, so that a screen shown later finds its icons ready.
  static bool PaintOnePending();
};

}  // namespace engine
