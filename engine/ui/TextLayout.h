#pragma once
// Lays a string out in a box: line breaks at '\n', word wrapping, alignment, shrinking to fit,
// and <color=#RRGGBB[AA]>...</color> runs (other tags such as <b> and <i> are dropped).
// All lengths are in the box's units (canvas units for UI text); the result depends only on the
// font's metrics and the inputs, never on the screen.
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Font;

enum class TextAlign {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

struct TextSettings {
  float fontSize = 48.0f;  // em size
  TextAlign align = TextAlign::MiddleCenter;
  bool wrap = true;
  bool richText = true;
  bool bestFit = false;  // shrink by whole units down to minFontSize until the text fits
  float minFontSize = 12.0f;
  float lineSpacing = 1.0f;
};

struct LaidGlyph {
  uint32_t codepoint = 0;
  glm::vec2 pen{0.0f};  // baseline origin, from the box's bottom-left corner
  glm::vec4 color{1.0f};
  bool hasColor = false;  // a <color> run: use color instead of the label's colour
};

struct TextLayoutResult {
  std::vector<LaidGlyph> glyphs;  // visible characters only (no spaces or newlines)
  int lineCount = 0;
  float fontSize = 0.0f;  // after best fit
  glm::vec2 size{0.0f};   // widest line, total height
  // Scratch reused between layouts.
  struct Char {
    uint32_t cp;
    glm::vec4 color;
    bool hasColor;
  };
  std::vector<Char> chars;
  struct Line {
    size_t begin, end;
    float width;
  };
  std::vector<Line> lines;
};

class TextLayout {
 public:
  // box: the width and height to lay out in (width <= 0: unlimited, no wrapping).
  static void Run(const Font& font, std::string_view text, const TextSettings& settings, glm::vec2 box,
                  TextLayoutResult& out);
  // Size the text needs at this font size, wrapped at maxWidth (<= 0: no wrapping).
  static glm::vec2 Measure(const Font& font, std::string_view text, float fontSize, float maxWidth = 0.0f,
                           bool richText = true);
  // Fills chars from UTF-8 text, reading the colour tags.
  static void Decode(std::string_view text, bool richText, std::vector<TextLayoutResult::Char>& out);
};

}  // namespace engine
