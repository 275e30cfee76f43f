/*
 * Turns a label's string into glyph quads. Populate takes the glyphs laid out for the current
 * rectangle, picks an atlas and emits the same glyphs once per pass: shadow, outline copies, then
 * the face. LayoutFor keeps one result beside the inputs it was made from and runs TextLayout
 * again when one of them differs. PreferredSize measures on its own and leaves that cache alone.
 */
#include "engine/ui/UIText.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Font.h"
#include "engine/ui/UIDrawBuilder.h"
#include "engine/ui/UIRect.h"

namespace engine {

const TextLayoutResult& UIText::Layout() {
  glm::vec2 box(0.0f);
  if (UIRect* r = gameObject() ? gameObject()->GetComponent<UIRect>() : nullptr) box = r->size();
  return LayoutFor(box);
}

// The reference returned is to layout_, so a later call with another box or setting overwrites
// what it shows.
const TextLayoutResult& UIText::LayoutFor(glm::vec2 box) {
  TextSettings s;
  s.fontSize = fontSize;
  s.align = alignment;
  s.wrap = wrap;
  s.richText = richText;
  s.bestFit = bestFit;
  s.minFontSize = minFontSize;
  s.lineSpacing = lineSpacing;
  const Font& f = Fonts::Get(font);
  // The font's address counts besides its style, so another Font object behind the same style
  // forces a new layout. A setting added above must be compared here too, or changing it would
  // keep the old glyphs.
  const bool same = laidValid_ && laidText_ == text && laidBox_ == box && laidFont_ == font && laidFontPtr_ == &f &&
                    laidSettings_.fontSize == s.fontSize && laidSettings_.align == s.align &&
                    laidSettings_.wrap == s.wrap && laidSettings_.richText == s.richText &&
                    laidSettings_.bestFit == s.bestFit && laidSettings_.minFontSize == s.minFontSize &&
                    laidSettings_.lineSpacing == s.lineSpacing;
  if (!same) {
    TextLayout::Run(f, text, s, box, layout_);
    laidText_ = text;
    laidBox_ = box;
    laidSettings_ = s;
    laidFont_ = font;
    laidFontPtr_ = &f;
    laidValid_ = true;
  }
  return layout_;
}

glm::vec2 UIText::PreferredSize(float maxWidth) const {
  return TextLayout::Measure(Fonts::Get(font), text, fontSize, maxWidth, richText);
}

void UIText::Populate(UIDrawBuilder& out, UIRect& rect, const UIDrawContext& ctx) {
  if (text.empty()) return;
  const glm::vec4 base = DrawColor(ctx);
  if (base.a <= 0.0f) return;
  const TextLayoutResult& lay = LayoutFor(rect.size());
  Font& f = Fonts::Get(font);
  // Uses the laid-out size, which best fit may have changed, in screen pixels: 40 units at
  // pixelScale 1.5 ask for 60.
  const Font::Atlas* atlas = f.AtlasFor(lay.fontSize * ctx.pixelScale);
  if (!atlas) return;
  const glm::vec4 r = rect.rect();
  const glm::vec2 origin(r.x, r.y);
  const float size = lay.fontSize;
  out.SetState(atlas->image, true, ctx.clip);

  auto emit = [&](glm::vec2 offset, const glm::vec4* override) {
    for (const LaidGlyph& lg : lay.glyphs) {
      const Font::Glyph& g = f.GlyphIn(*atlas, lg.codepoint);
      if (!g.visible) continue;
      glm::vec4 c;
      if (override) {
        c = *override;
        // Shadow and outline fade with the label: a shadow alpha of 0.45 under a ctx.alpha of 0.5
        // gives 0.225.
        c.a *= ctx.alpha * color.a * tint.a;
      } else {
        c = lg.hasColor ? glm::vec4(glm::vec3(lg.color) * glm::vec3(tint), lg.color.a * base.a) : base;
      }
      if (c.a <= 0.0f) continue;
      const glm::vec2 p = origin + lg.pen + offset;
      out.AddQuad(ctx.world, p + g.min * size, p + g.max * size, glm::vec2(g.uvMin.x, g.uvMax.y),
                  glm::vec2(g.uvMax.x, g.uvMin.y), PackColor(c));
    }
  };
  if (shadow) emit(shadowOffset, &shadowColor);
  if (outline) {
    const float w = outlineWidth;
    // The 0.7 is about 1/√2, keeping diagonal copies as far out as straight ones: width 3 gives
    // (2.1, 2.1), about 2.97 long.
    const glm::vec2 dirs[8] = {{w, 0},
                               {-w, 0},
                               {0, w},
                               {0, -w},
                               {w * 0.7f, w * 0.7f},
                               {-w * 0.7f, w * 0.7f},
                               {w * 0.7f, -w * 0.7f},
                               {-w * 0.7f, -w * 0.7f}};
    for (const glm::vec2& d : dirs) emit(d, &outlineColor);
  }
  emit(glm::vec2(0.0f), nullptr);
}

}  // namespace engine
