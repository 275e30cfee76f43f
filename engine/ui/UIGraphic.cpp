/*
 * Tweens a graphic's own color with the graphic as the target; DoFade writes only the alpha, so it
 * leaves the red, green and blue values alone.
 */
#include "engine/ui/UIGraphic.h"

namespace engine {

TweenRef UIGraphic::DoFade(float endAlpha, float duration, bool unscaled) {
  return Tweens::To<float>([this] { return color.a; }, [this](float a) { color.a = a; }, endAlpha, duration)
      .SetTarget(this)
      .SetUpdate(unscaled);
}

TweenRef UIGraphic::DoColor(const glm::vec4& endColor, float duration, bool unscaled) {
  return Tweens::To<glm::vec4>([this] { return color; }, [this](glm::vec4 c) { color = c; }, endColor, duration)
      .SetTarget(this)
      .SetUpdate(unscaled);
}

}  // namespace engine
