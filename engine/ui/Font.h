#pragma once
// A TrueType or OpenType font (stb_truetype): metrics for layout and glyph atlases for drawing.
//
// Layout uses the font's own metrics in em units (size 1), so measuring and line breaking are
// exact and identical headless and in the window, whatever the screen size. Glyph bitmaps are
// baked lazily into alpha-coverage atlases (white, coverage in alpha) at two pixel sizes; the
// UI draws with the one that suits the size on screen.
//
// A missing or unreadable file logs one error line naming the path; the font then lays text out
// with fixed-width fallback metrics and draws nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Font {
 public:
  struct Glyph {
    glm::vec2 min{0.0f}, max{0.0f};      // em units around the pen on the baseline, y up
    glm::vec2 uvMin{0.0f}, uvMax{0.0f};  // atlas uv of the top-left and bottom-right corners
    bool visible = false;
  };
  struct Atlas {
    uint32_t image = 0;  // ImageRegistry id
    float pixelsPerEm = 0.0f;
    std::vector<Glyph> glyphs;  // by glyph slot
  };

  static std::unique_ptr<Font> Load(const std::string& path, const std::string& name);
  ~Font();

  bool loaded() const { return loaded_; }
  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }

  // Metrics in em units.
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }  // negative: below the baseline
  float lineGap() const { return lineGap_; }
  float lineHeight() const { return ascent_ - descent_ + lineGap_; }
  float Advance(uint32_t codepoint) const;
  float Kerning(uint32_t left, uint32_t right) const;
  bool HasGlyph(uint32_t codepoint) const { return Slot(codepoint) >= 0; }

  // Width in em-size units of one line (no wrapping; newlines ignored).
  float MeasureLine(std::string_view utf8, float size) const;

  // The atlas for drawing at about this many pixels per em (baked on first use); nullptr when
  // the font did not load.
  const Atlas* AtlasFor(float pixelsPerEm);
  // The glyph of a codepoint in an atlas ('?' for ones the font lacks).
  const Glyph& GlyphIn(const Atlas& atlas, uint32_t codepoint) const;

  // The codepoints every font carries: printable ASCII and a few typographic extras.
  static const std::vector<uint32_t>& Charset();

 private:
  Font() = default;
  int Slot(uint32_t codepoint) const;
  void BakeAtlas(Atlas& atlas, float pixelsPerEm);

  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool loaded_ = false;
  std::string name_, path_;
  float ascent_ = 0.8f, descent_ = -0.2f, lineGap_ = 0.0f;
  std::vector<float> advances_;  // by slot, em units
  int slotOfAscii_[128];
  std::unordered_map<uint32_t, int> slotOfOther_;
  int fallbackSlot_ = -1;  // '?'
  Atlas small_, large_;
};

// Decodes one UTF-8 sequence at s[i], advancing i; invalid bytes read as U+FFFD.
uint32_t DecodeUtf8(std::string_view s, size_t& i);

}  // namespace engine
