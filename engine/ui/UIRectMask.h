#pragma once
#include "engine/core/Component.h"

namespace engine {

// Clips the graphics below to this object's rectangle (axis-aligned on screen), for hit tests
// as well as drawing.
class UIRectMask : public Component {
  ENGINE_COMPONENT(UIRectMask)
};

}  // namespace engine
