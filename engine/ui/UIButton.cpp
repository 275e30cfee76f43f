/*
 * Keeps a button's pressed flag, its shrink and its tint in step. PointerDown and PointerUp change
 * the flag and the scale together, and ApplyLook turns the flag into a tint, ending a press once
 * the button may no longer be used.
 */
#include "engine/ui/UIButton.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/ui/UIGraphic.h"

namespace engine {

bool UIButton::IsInteractable(bool groupInteractable) const {
  return interactable && groupInteractable && isActiveAndEnabled();
}

void UIButton::PointerDown() {
  pressed_ = true;
  SetPressedScale(true);
}

void UIButton::PointerUp() {
  pressed_ = false;
  SetPressedScale(false);
}

void UIButton::Click() {
  if (Trace::enabled()) Trace::Emit("ui_click", OrderedJson{{"object", gameObject() ? gameObject()->name() : ""}});
  onClick.Raise();
}

void UIButton::SetPressedScale(bool pressed) {
  if (pressedScale == 1.0f || !gameObject()) return;
  Transform& t = transform();
  // shrunk_ makes repeated calls harmless: a second press would otherwise save the shrunken scale
  // as the original, turning 0.94 into 0.8836.
  if (pressed && !shrunk_) {
    scaleBeforePress_ = t.localScale();
    t.SetLocalScale(scaleBeforePress_ * pressedScale);
    shrunk_ = true;
  } else if (!pressed && shrunk_) {
    t.SetLocalScale(scaleBeforePress_);
    shrunk_ = false;
  }
}

void UIButton::ApplyLook(bool groupInteractable) {
  UIGraphic* g = targetGraphic.get();
  if (!g && gameObject()) g = gameObject()->GetComponent<UIGraphic>();
  if (!g) return;
  const bool can = interactable && groupInteractable;
  g->tint = !can ? disabledColor : (pressed_ ? pressedColor : normalColor);
  if (!can && pressed_) PointerUp();
}

// Ends a press cut short by disabling, so the object does not stay shrunken.
void UIButton::OnDisable() {
  pressed_ = false;
  SetPressedScale(false);
}

}  // namespace engine
