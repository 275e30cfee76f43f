#pragma once
// A picture or a plain colour in a UIRect.
//
// image: an ImageRegistry id (0: plain colour). shape Rect draws the image (or colour) over the
// rectangle; RoundedRect and Circle use generated anti-aliased shapes, so a plain coloured
// rounded panel needs no image at all. sliceBorder (left, bottom, right, top, in image pixels)
// makes a nine-slice image whose corners keep their size (sliceScale canvas units per image
// pixel). fillAmount 0..1 with a fill method crops the picture: horizontally, vertically or
// radially (a pie from the fill origin, clockwise or not) - health and progress bars.
#include <cstdint>

#include "engine/ui/UIGraphic.h"

namespace engine {

enum class UIImageShape { Rect, RoundedRect, Circle };
enum class UIFillMethod { None, Horizontal, Vertical, Radial360 };
// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
enum class UIFillOrigin { Left = 0, Right = 1, Bottom = 0, Top = 1 };

class UIImage : public UIGraphic {
  ENGINE_COMPONENT(UIImage)

 public:
  uint32_t image = 0;
  UIImageShape shape = UIImageShape::Rect;
  float cornerRadius = 24.0f;  // RoundedRect, canvas units
  glm::vec4 sliceBorder{0.0f};
  float sliceScale = 1.0f;
  bool preserveAspect = false;
  UIFillMethod fillMethod = UIFillMethod::None;
  int fillOrigin = 0;
  bool fillClockwise = true;

  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float f);  // clamped to 0..1
  // Scaled game time unless unscaled; the image is the tween's target.
  TweenRef DoFillAmount(float end, float duration, bool unscaled = false);

  // Image size in pixels (0, 0 without an image).
  glm::vec2 imageSize() const;
  void SetNativeSize();  // rect size := image size (in canvas units)

  void Populate(UIDrawBuilder& out, UIRect& rect, const UIDrawContext& ctx) override;

 private:
  float fillAmount_ = 1.0f;
};

}  // namespace engine
