#pragma once
// The game's two fonts: a rounded body font (Quicksand Bold) and a heavy display font (League
// Spartan Black), both from the system's font packages. Loaded on first use (metrics only; the
// glyph atlases are baked when text is first drawn). Paths can be changed before first use.
#include <string>

namespace engine {

class Font;

enum class FontStyle { Body, Display };

class Fonts {
 public:
  static Font& Get(FontStyle style);
  static void SetPath(FontStyle style, const std::string& path);  // reloads on next Get
  static std::string PathOf(FontStyle style);
  static const char* DefaultPath(FontStyle style);
  // Drops the loaded fonts (tests).
  static void Reset();
  // Lets world texts (pop-ups in the 3D scene) use the display font.
  static void InstallWorldTextLayout();
};

}  // namespace engine
