#pragma once
// The boss's health bar: a flat bar floating over the boss, turned to face the camera every
// frame. Its fill runs from the left edge; fillAmount 0..1 sets the width of the fill sprite.
// The frame and fill sprites are children of the bar's object, in its XY plane.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Tween.h"

namespace engine {
class SpriteRenderer;
}

class BossHealthBar : public engine::Component {
  ENGINE_COMPONENT(BossHealthBar)
 public:
  engine::Ref<engine::SpriteRenderer> fill;
  float width = 1.0f;  // metres of a full fill

  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float f);  // clamped to 0..1
  // Tweens the fill in scaled game time; the tween's target is this bar.
  engine::TweenRef DoFillAmount(float end, float duration);

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  float fillAmount_ = 1.0f;
};
