#pragma once
// An on/off switch button (sound, haptics): the button, the picture shown in each state and an
// optional background whose colour follows the state.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"

class IconSwitchRefs : public engine::Component {
  ENGINE_COMPONENT(IconSwitchRefs)
 public:
  engine::Ref<engine::UIImage> OnImage;   // enabled while the switch is on
  engine::Ref<engine::UIImage> OffImage;  // enabled while the switch is off
  engine::Ref<engine::UIButton> ButtonSwitch;
  engine::Ref<engine::UIImage> BG;  // may be absent
  glm::vec4 ColorOn{1.0f};
  glm::vec4 ColorOff{0.6f, 0.6f, 0.6f, 1.0f};
};
