#pragma once
// The shop's buy button of a bow paid with money: the price and its alpha group (dimmed to 0.4
// and disabled while the balance is short).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvasGroup.h"
#include "engine/ui/UIText.h"

class MoneyBuyButtonRefs : public engine::Component {
  ENGINE_COMPONENT(MoneyBuyButtonRefs)
 public:
  engine::Ref<engine::UIText> ItemCost;
  engine::Ref<engine::UIButton> Button;
  engine::Ref<engine::UICanvasGroup> CanvasGroup;
};
