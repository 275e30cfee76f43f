/*
 * Keeps one lazily loaded font per style and hands the display font to the world-text renderer.
 * Both styles live in a static table reached through SlotOf: SetPath and Reset empty a slot, and
 * the next Get loads it again from the slot's path. InstallWorldTextLayout fetches the display
 * atlas up front, then registers a callback that turns a string into positioned quads and a total
 * width.
 */
#include "engine/ui/Fonts.h"

#include <memory>

#include "engine/render/WorldText.h"
#include "engine/ui/Font.h"

namespace engine {
namespace {

struct Slot {
  std::string path;
  std::unique_ptr<Font> font;
};

Slot& SlotOf(FontStyle style) {
  static Slot slots[2] = {{Fonts::DefaultPath(FontStyle::Body), nullptr},
                          {Fonts::DefaultPath(FontStyle::Display), nullptr}};
  return slots[style == FontStyle::Display ? 1 : 0];
}

}  // namespace

const char* Fonts::DefaultPath(FontStyle style) {
  return style == FontStyle::Display ? "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Black.otf"
                                     : "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf";
}

Font& Fonts::Get(FontStyle style) {
  Slot& s = SlotOf(style);
  if (!s.font) s.font = Font::Load(s.path, style == FontStyle::Display ? "display" : "body");
  return *s.font;
}

void Fonts::SetPath(FontStyle style, const std::string& path) {
  Slot& s = SlotOf(style);
  s.path = path;
  // Destroys the font at once, so a reference from an earlier Get must not be used after this.
  s.font.reset();
}

std::string Fonts::PathOf(FontStyle style) {
  return SlotOf(style).path;
}

void Fonts::Reset() {
  for (FontStyle st : {FontStyle::Body, FontStyle::Display}) {
    SlotOf(st).font.reset();
    SlotOf(st).path = DefaultPath(st);
  }
}

void Fonts::InstallWorldTextLayout() {
  Font& f = Get(FontStyle::Display);
  const Font::Atlas* atlas = f.AtlasFor(96.0f);
  if (!atlas) return;
  WorldText::fontImage = atlas->image;
  // Text units: 1 is the line height; the line sits between y 0 and 1.
  WorldText::layout = [](const std::string& text, std::vector<WorldText::Glyph>& out, float& width) {
    Font& font = Get(FontStyle::Display);
    const Font::Atlas* a = font.AtlasFor(96.0f);
    if (!a) return;
    const float k = 1.0f / font.lineHeight();
    // Descent is negative, so this raises the pen until the descent line rests on y 0. With ascent
    // 1, descent -0.25 and no line gap, k is 0.8 and the baseline 0.2.
    const float baseline = -font.descent() * k;
    float x = 0.0f;
    uint32_t prev = 0;
    for (size_t i = 0; i < text.size();) {
      const uint32_t cp = DecodeUtf8(text, i);
      if (cp == '\n') continue;
      if (prev) x += font.Kerning(prev, cp) * k;
      const Font::Glyph& g = font.GlyphIn(*a, cp);
      if (g.visible) {
        WorldText::Glyph w;
        w.min = glm::vec2(x + g.min.x * k, baseline + g.min.y * k);
        w.max = glm::vec2(x + g.max.x * k, baseline + g.max.y * k);
        w.uvMin = glm::vec2(g.uvMin.x, g.uvMax.y);  // at the bottom-left corner
        w.uvMax = glm::vec2(g.uvMax.x, g.uvMin.y);
        out.push_back(w);
      }
      x += font.Advance(cp) * k;
      prev = cp;
    }
    width = x;
  };
}

}  // namespace engine
