#pragma once
// The money counter: the balance text, its coin icon and the "+N" of a reward being added.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UIView.h"

class MoneyViewRefs : public engine::Component {
  ENGINE_COMPONENT(MoneyViewRefs)
 public:
  engine::Ref<engine::UIView> UIView;
  engine::Ref<engine::UIText> moneyTXT;
  engine::Ref<engine::UIImage> balanceIMG;
  engine::Ref<engine::UIText> addedMoney;
};
