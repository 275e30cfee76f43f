#pragma once
// A pressable element. A click is a pointer released over the button after it was pressed over
// it; it raises onClick, unless the button (or a canvas group above) is not interactable or the
// component is disabled. The button needs a raycast-target graphic on its object or below it to
// be hit (usually a UIImage on the same object); labels below it are not targets by default.
//
// Look: the target graphic (the UIGraphic on the same object unless set) is tinted - normal,
// pressed, disabled - and the object shrinks slightly while pressed (real time, no tween).
//
//   button->onClick.Subscribe(this, [this] { StartLevel(); });
#include <glm/glm.hpp>

#include "engine/core/Channel.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class UIGraphic;

class UIButton : public Component {
  ENGINE_COMPONENT(UIButton)

 public:
  Channel<> onClick{"UIButton", "onClick"};
  bool interactable = true;

  Ref<UIGraphic> targetGraphic;  // empty: the graphic on this object
  glm::vec4 normalColor{1.0f};
  glm::vec4 pressedColor{0.82f, 0.82f, 0.82f, 1.0f};
  glm::vec4 disabledColor{0.62f, 0.62f, 0.62f, 0.75f};
  float pressedScale = 0.94f;  // 1: no shrink

  bool isPressed() const { return pressed_; }
  // Interactable, enabled and active; groupInteractable is the canvas groups' verdict.
  bool IsInteractable(bool groupInteractable = true) const;

  // Called by the UI system.
  void PointerDown();
  void PointerUp();
  // Raises onClick when interactable (used by pointer clicks).
  void Click();
  // Applies the look for the current state.
  void ApplyLook(bool groupInteractable);

 protected:
  void OnDisable() override;

 private:
  void SetPressedScale(bool pressed);
  bool pressed_ = false;
  bool shrunk_ = false;
  glm::vec3 scaleBeforePress_{1.0f};
};

}  // namespace engine
