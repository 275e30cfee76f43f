#pragma once
// The bow shop's contents: one button per bow of BowSettings.BowList with its price (money, or
// watched ads for a rewarded bow) and the mark of the bows the player can afford, the 3D preview
// of the chosen bow on the shop's stand, buying with money or with watched ads, selecting an
// owned bow on the first tap (the bow in the player's hands is re-created), and the
// "skin_unlock" analytics event. The lobby's shop button shows from the first win on.
//
// Bad bow data never breaks the game: a saved selectedBow that BowList holds no bow for falls
// back to an owned bow of the list, and a bow with a negative Cost is shown but not for sale;
// each is an error line naming the asset and the field.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/core/EnumBowType.h"

class BowRefs;
class BowFeature;
class LevelFeature;
class SaveAndLoadDataFeature;
class ShopButtonRefs;
class ShopFeature;
class UIFeature;
class AnalyticsFeature;

class ShopInitLogic : public engine::Component {
  ENGINE_COMPONENT(ShopInitLogic)
 public:
  void TryDeactivateShopOpenButton();
  void InitShop();
  void PreViewBow(BowRefs* bowToShow);
  void ShopItemButtonClick(ShopButtonRefs* itemButton);
  void SwithCurrentBow();
  void RefreshActiveButton(BowRefs* bow);
  void RefreshShop();
  void ActivateRewardButtons(BowRefs* bow);
  void ActivateMoneyBuyButton(BowRefs* bow);
  void BuyBow();
  void Tallium_BuyBow(BowRefs* bow);

  // Whether the saved record holds this bow.
  bool IsOwned(EnumBowType type) const;
  // The price can be paid: watched ads of a rewarded bow, or the balance.
  bool CanAfford(const BowRefs& bow) const;
  // A bow with a negative Cost is never for sale.
  static bool ForSale(const BowRefs& bow);
  // The first bow template of BowList of this type, or nullptr.
  BowRefs* BowOfType(EnumBowType type) const;

  bool isShopInit = false;

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  // Every bow template of BowList, in list order; a key that names no bow template is left out.
  std::vector<BowRefs*> Bows() const;
  void CheckBowData();
  void RefreshItemLooks();
  engine::Ref<ShopFeature> shopFeature;
  engine::Ref<UIFeature> uiFeature;
  engine::Ref<BowFeature> bowFeature;
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<SaveAndLoadDataFeature> saveAndLoad;
  engine::Ref<AnalyticsFeature> analyticsFeature;
  bool subscribed_ = false;
};
