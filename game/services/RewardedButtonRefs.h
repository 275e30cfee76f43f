#pragma once
// A button that offers a rewarded advertisement; its look follows the ads' availability.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UICanvasGroup.h"

class RewardedButtonRefs : public engine::Component {
  ENGINE_COMPONENT(RewardedButtonRefs)
 public:
  bool isActive = false;                           // the button shows the available look
  engine::Ref<engine::UICanvasGroup> CanvasGroup;  // alpha 1 when an ad is ready, 0.4 when not
};
