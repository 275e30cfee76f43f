#pragma once
// The bow shop screen: close, the previewed bow's name, the extra-money ad, the buy buttons and
// one button per bow. PreviewImage shows the shop camera's render texture; MoneyText is the
// balance shown in the shop (the screen covers the money counter).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UIView.h"
#include "game/economy/MoneyBuyButtonRefs.h"
#include "game/economy/RewardBuyButtonRefs.h"
#include "game/economy/ShopButtonRefs.h"

class ShopViewRefs : public engine::Component {
  ENGINE_COMPONENT(ShopViewRefs)
 public:
  engine::Ref<engine::UIView> UIView;
  engine::Ref<engine::UIButton> ShopCloseButton;
  engine::Ref<engine::UIText> BowName;
  engine::Ref<engine::UIButton> ExtraMoneyButton;  // rewarded "shop_extra_money"
  engine::Ref<MoneyBuyButtonRefs> MoneyBuyButton;
  engine::Ref<RewardBuyButtonRefs> RewardBuyButton;
  engine::Ref<RewardBuyButtonRefs> RewardWatchButton;  // rewarded "shop_buy_bow"
  std::vector<engine::Ref<ShopButtonRefs>> ItemButtons;

  engine::Ref<engine::UIImage> PreviewImage;
  engine::Ref<engine::UIText> MoneyText;
};
