#pragma once
// One bow's button in the shop: its picture, price and marks. BowType is designer-set; BowRefs
// is filled when the shop is first set up. Besides the marks the shop decides by (the affordable
// mark, the price), it carries the look of the bow's state: selected, owned or locked, and
// whether the price is money or watched ads.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "game/core/EnumBowType.h"
#include "game/weapon/BowRefs.h"

class ShopButtonRefs : public engine::Component {
  ENGINE_COMPONENT(ShopButtonRefs)
 public:
  engine::Ref<::BowRefs> BowRefs;  // the bow template; empty when BowList has no bow of BowType
  EnumBowType BowType = EnumBowType::Default;
  engine::Ref<engine::UIButton> Button;
  engine::Ref<engine::UIImage> BowIcon;
  engine::Ref<engine::UIText> BowCostText;
  engine::Ref<engine::UIImage> BackGround;
  engine::Ref<engine::SceneObject> AvaliableToBuyIcon;

  // The state's look.
  engine::Ref<engine::UIText> StateText;            // "SELECTED", "OWNED", or empty
  engine::Ref<engine::UIImage> CostIcon;            // a coin, or the video mark of a rewarded bow
  engine::Ref<engine::SceneObject> LockIcon;        // not owned and not yet affordable
  engine::Ref<engine::SceneObject> PreviewedFrame;  // the bow now on the stand
  uint32_t MoneyCostImage = 0;                      // the CostIcon's picture for a money price (ImageRegistry id)
  uint32_t RewardCostImage = 0;                     // and for a price in watched ads
  // Designer-set background colours by state.
  glm::vec4 SelectedColor{1.0f};
  glm::vec4 OwnedColor{1.0f};
  glm::vec4 ForSaleColor{1.0f};
  glm::vec4 LockedColor{1.0f};
};
