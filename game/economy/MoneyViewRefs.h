#pragma once
// The money counter: the balance text, its coin icon (where flying coins land) and the coins
// that fly to it when a reward is added; a resting coin sits at its origin at scale 0.
#include <vector>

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
  std::vector<engine::Ref<engine::SceneObject>> addedMoney;
};
