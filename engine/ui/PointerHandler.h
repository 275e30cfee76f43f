#pragma once
// Components on UI elements that want pointer events derive from this. The UI system hit-tests
// pointers in draw order, takes the topmost raycast-target element, walks up from it to the
// nearest object with a PointerHandler or a UIButton, and delivers enter, exit, down, up and
// click to every PointerHandler on that object. Up goes to the object that got the down; click
// follows only when the up lands on that same object.
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

struct PointerEventData {
  glm::vec2 position{0.0f};       // screen pixels, origin bottom left
  glm::vec2 pressPosition{0.0f};  // where the press began
  int pointerId = 0;
};

class PointerHandler : public Component {
 public:
  virtual void OnPointerEnter(const PointerEventData& e) {}
  virtual void OnPointerExit(const PointerEventData& e) {}
  virtual void OnPointerDown(const PointerEventData& e) {}
  virtual void OnPointerUp(const PointerEventData& e) {}
  virtual void OnPointerClick(const PointerEventData& e) {}
};

}  // namespace engine
