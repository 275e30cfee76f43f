#pragma once
// Group transparency and input switches for a subtree: alpha multiplies every graphic below;
// interactable false makes the buttons below refuse clicks (and show their disabled look);
// blocksRaycasts false lets pointers pass through the whole subtree.
#include "engine/core/Component.h"
#include "engine/core/Tween.h"

namespace engine {

class UICanvasGroup : public Component {
  ENGINE_COMPONENT(UICanvasGroup)

 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;

  // Scaled game time unless unscaled; the group is the tween's target.
  TweenRef DoFade(float endAlpha, float duration, bool unscaled = false) {
    return Tweens::To<float>([this] { return alpha; }, [this](float a) { alpha = a; }, endAlpha, duration)
        .SetTarget(this)
        .SetUpdate(unscaled);
  }
};

}  // namespace engine
