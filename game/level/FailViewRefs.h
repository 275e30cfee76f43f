#pragma once
// The level-failed screen: Retry and the revive offer.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIView.h"

class FailViewRefs : public engine::Component {
  ENGINE_COMPONENT(FailViewRefs)
 public:
  engine::Ref<engine::UIView> View;
  engine::Ref<engine::UIButton> retryButton;
  engine::Ref<engine::UIButton> ReviveButton;
};
