#pragma once
// Base of the UI elements that draw (images, text). Colour is straight RGBA 0..1; the drawn
// colour is colour x tint (set by a button's look) x the alpha of every canvas group and view
// above. raycastTarget decides whether the element catches pointers (images by default, text not).
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Tween.h"

namespace engine {

class UIDrawBuilder;
class UIRect;

struct UIDrawContext {
  glm::mat4 world{1.0f};    // canvas units -> screen pixels
  glm::vec4 clip{0.0f};     // screen clip (x, y, w, h); width 0: none
  float alpha = 1.0f;       // product of the groups' and views' alpha
  float pixelScale = 1.0f;  // screen pixels per local unit (for text sharpness)
};

class UIGraphic : public Component {
 public:
  glm::vec4 color{1.0f};
  bool raycastTarget = true;
  glm::vec4 tint{1.0f};  // driven by UIButton; leave it to the button

  float alpha() const { return color.a; }
  void SetAlpha(float a) { color.a = a; }
  void SetColor(const glm::vec4& c) { color = c; }

  // Tweens on this graphic (it is their target, so Tweens::Kill(graphic) stops them).
  // Scaled game time unless unscaled.
  TweenRef DoFade(float endAlpha, float duration, bool unscaled = false);
  TweenRef DoColor(const glm::vec4& endColor, float duration, bool unscaled = false);

  // Appends this graphic's geometry.
  virtual void Populate(UIDrawBuilder& out, UIRect& rect, const UIDrawContext& ctx) = 0;

 protected:
  UIGraphic() = default;
  UIGraphic(const UIGraphic&) = default;
  glm::vec4 DrawColor(const UIDrawContext& ctx) const {
    glm::vec4 c = color * tint;
    c.a *= ctx.alpha;
    return c;
  }
};

}  // namespace engine
