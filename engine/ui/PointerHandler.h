#pragma once
// Components on UI elements that want pointer events derive from this. The UI system hit-tests
// pointers in draw order and delivers enter, exit, down, up and click to the topmost element
// that accepts pointers, to every PointerHandler on that element's object.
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
