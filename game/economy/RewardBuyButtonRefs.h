#pragma once
// A shop button of a bow earned with ads: the take button once enough ads are watched, or the
// watch button showing the ads watched of those needed ("2/5").
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIText.h"

class RewardBuyButtonRefs : public engine::Component {
  ENGINE_COMPONENT(RewardBuyButtonRefs)
 public:
  engine::Ref<engine::UIText> ItemCost;
  engine::Ref<engine::UIButton> Button;
};
