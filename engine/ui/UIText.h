#pragma once
// A text label in a UIRect. fontSize is in canvas units (reference pixels). The body font is
// rounded (Quicksand Bold), the display font heavy (League Spartan Black). Supports '\n', word
// wrap, nine alignments, shrink-to-fit and <color=#RRGGBB> runs. Not a raycast target by default,
// so labels on buttons let the press through to the button.
#include <string>

#include "engine/ui/Fonts.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UIGraphic.h"

namespace engine {

class Font;

class UIText : public UIGraphic {
  ENGINE_COMPONENT(UIText)

 public:
  UIText() { raycastTarget = false; }

  std::string text;
  float fontSize = 56.0f;
  FontStyle font = FontStyle::Body;
  TextAlign alignment = TextAlign::MiddleCenter;
  bool wrap = true;
  bool richText = true;
  bool bestFit = false;
  float minFontSize = 20.0f;
  float lineSpacing = 1.0f;
  bool outline = false;
  glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
  float outlineWidth = 3.0f;  // canvas units
  bool shadow = false;
  glm::vec4 shadowColor{0.0f, 0.0f, 0.0f, 0.45f};
  glm::vec2 shadowOffset{0.0f, -5.0f};

  void SetText(std::string t) { text = std::move(t); }
  Font& fontRef() const { return Fonts::Get(font); }

  // The layout in the current rectangle (cached until the text, settings or size change).
  const TextLayoutResult& Layout();
  // Size the text needs at its font size, wrapped at maxWidth (<= 0: one line per '\n').
  glm::vec2 PreferredSize(float maxWidth = 0.0f) const;

  void Populate(UIDrawBuilder& out, UIRect& rect, const UIDrawContext& ctx) override;

 private:
  const TextLayoutResult& LayoutFor(glm::vec2 box);

  TextLayoutResult layout_;
  // What layout_ was made from.
  std::string laidText_;
  glm::vec2 laidBox_{-1.0f};
  TextSettings laidSettings_;
  FontStyle laidFont_ = FontStyle::Body;
  const Font* laidFontPtr_ = nullptr;
  bool laidValid_ = false;
};

}  // namespace engine
