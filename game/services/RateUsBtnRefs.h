#pragma once
// One star of the rate-us prompt: its button and the rating it gives. The first child object of
// the button is its filled-star image.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIButton.h"

class RateUsBtnRefs : public engine::Component {
  ENGINE_COMPONENT(RateUsBtnRefs)
 public:
  engine::Ref<engine::UIButton> Btn;
  int StarCount = 0;
};
