/*
 * Sets up and runs the bow shop: it ties each shop button to a bow template, shows a chosen bow on
 * a stand, sells it and keeps buttons and marks in step with the save data. Set-up runs once, at
 * the first level spawn where settings and save data are ready; later events just refresh the
 * view. The bow on the stand, ShopFeature's ItemObject, is the shared state: a click replaces it,
 * and selection and purchase both act on it. Ownership, selection and both balances are read from
 * the save data on each refresh, so a change has to be written there before a refresh is
 * triggered.
 */
#include "game/economy/ShopInitLogic.h"

#include <algorithm>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/services/AnalyticsParams.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvasGroup.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "game/core/AnalyticsFeature.h"
#include "game/core/BowFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/ShopFeature.h"
#include "game/core/UIFeature.h"
#include "game/economy/ShopButtonRefs.h"
#include "game/weapon/BowRefs.h"
#include "game/weapon/BowSettings.h"

namespace {

// The preview bow's pose under the shop's spawn point.
constexpr glm::vec3 kPreviewPosition{-0.108f, -0.26f, 0.395f};
constexpr glm::vec3 kPreviewEuler{315.0952f, 79.8914f, 315.4523f};
constexpr float kDimmedAlpha = 0.4f;  // the money button while the balance is short

// These names go into log messages; "?" is the answer for a value that matches no enumerator, such
// as a stray number in the save data.
const char* BowName(EnumBowType t) {
  switch (t) {
    case EnumBowType::Default:
      return "Default";
    case EnumBowType::Elven:
      return "Elven";
    case EnumBowType::Ghost:
      return "Ghost";
    case EnumBowType::Oak:
      return "Oak";
    case EnumBowType::RoyalGuard:
      return "RoyalGuard";
    case EnumBowType::Composite:
      return "Composite";
  }
  return "?";
}

std::string Count(int n) {
  return std::to_string(n);  // whole numbers: "F0"
}

// Switches the component's whole object, not just the component, and accepts null so callers can
// pass optional references directly.
void SetActive(engine::Component* c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}
void SetActive(engine::SceneObject* o, bool on) {
  if (o) o->SetActive(on);
}

}  // namespace

void ShopInitLogic::Awake() {
  engine::Scene* s = scene();
  shopFeature = s->Find<ShopFeature>();
  uiFeature = s->Find<UIFeature>();
  bowFeature = s->Find<BowFeature>();
  levelFeature = s->Find<LevelFeature>();
  saveAndLoad = s->Find<SaveAndLoadDataFeature>();
  analyticsFeature = s->Find<AnalyticsFeature>();
}

// Subscriptions are never removed: made the first time the component is enabled.
void ShopInitLogic::OnEnable() {
  // Enabling the component again must not subscribe a second time, or each event would run its
  // handlers twice.
  if (subscribed_) return;
  subscribed_ = true;
  if (LevelFeature* level = levelFeature.get()) {
    level->OnLevelSpawn.Subscribe(this, [this] { TryDeactivateShopOpenButton(); });
    // Needed before RefreshShop has anything to show, since RefreshShop skips items whose BowRefs
    // InitShop has not filled. After the first successful set-up InitShop returns at once.
    level->OnLevelSpawn.Subscribe(this, [this] { InitShop(); });
    level->OnLevelSpawn.Subscribe(this, [this] { RefreshShop(); });
  }
  if (ShopFeature* shop = shopFeature.get()) {
    shop->OnShopOpen.Subscribe(this, [this] { RefreshShop(); });
    shop->OnShopClose.Subscribe(this, [this] { RefreshShop(); });
    shop->OnRefresh.Subscribe(this, [this] { RefreshShop(); });
  }
  // The amount is ignored: RefreshShop reads the whole balance from the save data.
  if (UIFeature* ui = uiFeature.get()) ui->OnMoneyAdd.Subscribe(this, [this](int) { RefreshShop(); });
}

// ---- lookups ----

std::vector<BowRefs*> ShopInitLogic::Bows() const {
  // Built anew on each call, in BowList order, leaving out keys without a template or without
  // BowRefs. The pointers lead to shared templates, not to bows placed in the scene, so they must
  // not be destroyed or posed.
  std::vector<BowRefs*> out;
  const BowSettings* settings = bowFeature ? bowFeature->Settings.get() : nullptr;
  if (!settings) return out;
  for (const std::string& key : settings->BowList) {
    engine::SceneObject* t = engine::Assets::HasTemplate(key) ? engine::Assets::GetTemplate(key) : nullptr;
    if (BowRefs* refs = t ? t->GetComponent<BowRefs>() : nullptr) out.push_back(refs);
  }
  return out;
}

BowRefs* ShopInitLogic::BowOfType(EnumBowType type) const {
  // If two templates share a type, the earlier one in BowList wins.
  for (BowRefs* b : Bows())
    if (b->Type == type) return b;
  return nullptr;
}

bool ShopInitLogic::IsOwned(EnumBowType type) const {
  // Without save data no bow counts as owned.
  if (!saveAndLoad) return false;
  const auto& owned = saveAndLoad->data.buyedBows;
  return std::find(owned.begin(), owned.end(), type) != owned.end();
}

bool ShopInitLogic::ForSale(const BowRefs& bow) {
  // A cost of 0 is still for sale; just a negative cost takes a bow off sale.
  return bow.Cost >= 0;
}

bool ShopInitLogic::CanAfford(const BowRefs& bow) const {
  // The sale test has to come first: a cost of -1 would otherwise be met by a balance of 0.
  if (!saveAndLoad || !ForSale(bow)) return false;
  // Rewarded bows are measured in watched ads, the others in money. Reaching the cost exactly is
  // enough: 5 watched ads pay for a rewarded bow with Cost 5.
  const int progress = bow.isRewarded ? saveAndLoad->data.WatchedRewardAdCount : saveAndLoad->data.earnerdMoneyCount;
  return progress >= bow.Cost;
}

// ---- set-up ----

void ShopInitLogic::TryDeactivateShopOpenButton() {
  UIFeature* ui = uiFeature.get();
  LobbyViewRefs* lobby = ui ? ui->lobbyView.get() : nullptr;
  if (!lobby || !saveAndLoad) return;
  // The shop button stays hidden until the first level has been completed.
  SetActive(lobby->ShopButton.get(), saveAndLoad->data.completeLevelsCount > 0);
}

// What the settings and templates must hold for the shop and the bow in hand; each fault is named
// by asset and field, and mended so the game plays on.
void ShopInitLogic::CheckBowData() {
  // Relies on InitShop having checked bowFeature, its Settings and saveAndLoad.
  const BowSettings* settings = bowFeature->Settings.get();
  for (size_t i = 0; i < settings->BowList.size(); ++i) {
    const std::string& key = settings->BowList[i];
    engine::SceneObject* t = engine::Assets::HasTemplate(key) ? engine::Assets::GetTemplate(key) : nullptr;
    BowRefs* bow = t ? t->GetComponent<BowRefs>() : nullptr;
    const std::string where = "BowSettings.BowList[" + std::to_string(i) + "] '" + key + "'";
    if (!bow) {
      engine::Log::Error("SHOP: " + where + " is no bow template; the shop leaves it out");
      continue;
    }
    if (!ForSale(*bow))
      engine::Log::Error("SHOP: bow template '" + key + "' (" + where + ") has a negative Cost (" +
                         std::to_string(bow->Cost) + "); the bow is shown but not for sale");
  }
  StoredData& data = saveAndLoad->data;
  // The saved choice has a template, so nothing needs mending.
  if (BowOfType(data.selectedBow)) return;
  // The saved bow cannot be placed: take the first owned bow of the list, else the list's first.
  const std::vector<BowRefs*> bows = Bows();
  BowRefs* fallback = nullptr;
  for (BowRefs* b : bows)
    if (IsOwned(b->Type)) {
      fallback = b;
      break;
    }
  // Reached when none of the listed bows is owned. If the list holds Elven and Ghost and the
  // player owns just Default, Elven is taken.
  if (!fallback && !bows.empty()) fallback = bows.front();
  std::string instead = "no bow can be placed";
  if (fallback) {
    instead = "the " + fallback->Name + " (" + BowName(fallback->Type) + ") is selected instead";
    // Keeps the rule that the selected bow is an owned one, which RefreshItemLooks needs to mark
    // it as selected.
    if (!IsOwned(fallback->Type)) data.buyedBows.push_back(fallback->Type);
  }
  // Logged before selectedBow is overwritten, so the message still names the bow that could not be
  // found.
  engine::Log::Error(std::string("SHOP: BowSettings.BowList holds no bow for the saved selectedBow (") +
                     BowName(data.selectedBow) + "); " + instead);
  if (!fallback) return;
  data.selectedBow = fallback->Type;
  // Raised after the new type is stored, so a listener that reads selectedBow gets the
  // replacement.
  if (bowFeature) bowFeature->OnSwitchBow.Raise();
}

void ShopInitLogic::InitShop() {
  // A second pass would subscribe the click handlers again and one tap would buy twice. When a
  // feature is absent isShopInit stays false, so the next level spawn tries again.
  if (isShopInit || !saveAndLoad || !bowFeature) return;
  if (!bowFeature->Settings) {
    engine::Log::Warning("SHOP: BowSettings has not loaded; the shop is set up at the next level");
    return;
  }
  StoredData& data = saveAndLoad->data;
  // Must precede CheckBowData, which looks for an owned bow when the saved one has no template.
  if (data.buyedBows.empty()) data.buyedBows.push_back(EnumBowType::Default);
  CheckBowData();
  UIFeature* ui = uiFeature.get();
  ShopViewRefs* view = ui ? ui->shopView.get() : nullptr;
  if (view) {
    for (auto& ref : view->ItemButtons) {
      ShopButtonRefs* item = ref.get();
      if (!item) continue;
      // Links the designer-set type to its template; the refresh methods pass over items where
      // this stays null.
      item->BowRefs = BowOfType(item->BowType);
      if (!item->BowRefs) {
        engine::Log::Warning(std::string("SHOP: BowSettings.BowList holds no bow of type ") + BowName(item->BowType) +
                             "; its shop button is hidden");
        item->gameObject()->SetActive(false);
        continue;
      }
      if (engine::UIImage* icon = item->BowIcon.get()) icon->image = item->BowRefs->Icon;
      if (engine::UIButton* b = item->Button.get())
        b->onClick.Subscribe(this, [this, item] { ShopItemButtonClick(item); });
    }
    // Both buy buttons lead to the same method; BuyBow picks the currency from the bow's
    // isRewarded.
    if (MoneyBuyButtonRefs* money = view->MoneyBuyButton.get(); money && money->Button)
      money->Button->onClick.Subscribe(this, [this] { BuyBow(); });
    if (RewardBuyButtonRefs* reward = view->RewardBuyButton.get(); reward && reward->Button)
      reward->Button->onClick.Subscribe(this, [this] { BuyBow(); });
  }
  // Read after CheckBowData, which may have replaced the saved selection.
  PreViewBow(BowOfType(data.selectedBow));
  isShopInit = true;
}

// ---- preview and choice ----

void ShopInitLogic::PreViewBow(BowRefs* bowToShow) {
  // Replaces the bow on the stand. Passing null clears the stand and leaves ItemObject empty,
  // which the purchase and selection methods treat as nothing to do.
  ShopFeature* shop = shopFeature.get();
  if (!shop) return;
  if (BowRefs* old = shop->ItemObject.get()) scene()->Destroy(old->gameObject());
  // Cleared straight after the destroy, so an early return below does not leave ItemObject naming
  // the old bow.
  shop->ItemObject = nullptr;
  engine::Transform* spawn = shop->ItemSpawnTransform.get();
  if (!bowToShow || !spawn) return;
  // A copy is placed under the spawn point, so the pose and visibility changes below leave the
  // template as it was.
  engine::SceneObject* bow = scene()->Instantiate(*bowToShow->gameObject(), spawn->gameObject());
  BowRefs* refs = bow->GetComponent<BowRefs>();
  if (!refs) return;
  SetActive(refs->ArmsObject.get(), false);
  bow->transform().SetLocalPosition(kPreviewPosition);
  bow->transform().SetLocalEulerAngles(kPreviewEuler);
  // These two types get their preview arrow switched on; for the others it stays as the template
  // has it.
  if (refs->Type == EnumBowType::RoyalGuard || refs->Type == EnumBowType::Composite)
    SetActive(refs->PreviewArrow.get(), true);
  if (UIFeature* ui = uiFeature.get())
    if (ShopViewRefs* view = ui->shopView.get(); view && view->BowName) view->BowName->text = refs->Name;
  // From here on ItemObject is the placed copy. Its pointer differs from the template's, so bows
  // are compared by Type.
  shop->ItemObject = refs;
}

void ShopInitLogic::ShopItemButtonClick(ShopButtonRefs* itemButton) {
  if (!itemButton || !itemButton->BowRefs) return;
  // Must come first, because SwithCurrentBow takes the type from the bow on the stand.
  PreViewBow(itemButton->BowRefs.get());
  // Tapping an owned bow equips it at once; tapping any other just previews it and offers its buy
  // or watch button.
  if (IsOwned(itemButton->BowRefs->Type)) SwithCurrentBow();
  RefreshActiveButton(itemButton->BowRefs.get());
  RefreshItemLooks();
}

void ShopInitLogic::SwithCurrentBow() {
  BowRefs* shown = shopFeature ? shopFeature->ItemObject.get() : nullptr;
  if (!shown || !saveAndLoad) return;
  // Stored before the event, so listeners find the new selection in the save data.
  saveAndLoad->data.selectedBow = shown->Type;
  if (bowFeature) bowFeature->OnSwitchBow.Raise();
}

// ---- the shop's state ----

void ShopInitLogic::RefreshShop() {
  UIFeature* ui = uiFeature.get();
  ShopViewRefs* view = ui ? ui->shopView.get() : nullptr;
  if (!saveAndLoad) return;
  bool anyAffordable = false;
  if (view) {
    for (auto& ref : view->ItemButtons) {
      ShopButtonRefs* item = ref.get();
      BowRefs* bow = item ? item->BowRefs.get() : nullptr;
      if (!bow) continue;
      // An owned bow shows neither price nor affordable mark and does not count towards the lobby
      // mark.
      if (IsOwned(bow->Type)) {
        SetActive(item->AvaliableToBuyIcon.get(), false);
        SetActive(item->BowCostText.get(), false);
        continue;
      }
      const bool affordable = CanAfford(*bow);
      if (engine::UIText* cost = item->BowCostText.get()) {
        // A bow with a negative cost shows a dash, and CanAfford keeps its affordable mark off.
        cost->text = ForSale(*bow) ? Count(bow->Cost) : "-";
        cost->gameObject()->SetActive(true);
      }
      SetActive(item->AvaliableToBuyIcon.get(), affordable);
      anyAffordable = anyAffordable || affordable;
    }
    if (view->MoneyText) view->MoneyText->text = Count(saveAndLoad->data.earnerdMoneyCount);
  } else {
    // Without a shop view the lobby mark is still worked out, from the listed bows instead of the
    // buttons.
    for (BowRefs* bow : Bows()) anyAffordable = anyAffordable || (!IsOwned(bow->Type) && CanAfford(*bow));
  }
  if (LobbyViewRefs* lobby = ui ? ui->lobbyView.get() : nullptr)
    SetActive(lobby->ShopHasAwaliableItemIcon.get(), anyAffordable);
  // An empty stand passes null, which hides all the buy and watch buttons.
  RefreshActiveButton(shopFeature ? shopFeature->ItemObject.get() : nullptr);
  RefreshItemLooks();
}

void ShopInitLogic::RefreshActiveButton(BowRefs* bow) {
  UIFeature* ui = uiFeature.get();
  ShopViewRefs* view = ui ? ui->shopView.get() : nullptr;
  if (!view) return;
  // All three are hidden first and at most one is shown again below, so switching between a money
  // bow and a rewarded one leaves no old button behind.
  SetActive(view->MoneyBuyButton.get(), false);
  SetActive(view->RewardBuyButton.get(), false);
  SetActive(view->RewardWatchButton.get(), false);
  if (!bow || IsOwned(bow->Type) || !ForSale(*bow)) return;  // an owned bow shows no button
  if (bow->isRewarded)
    ActivateRewardButtons(bow);
  else
    ActivateMoneyBuyButton(bow);
}

void ShopInitLogic::ActivateRewardButtons(BowRefs* bow) {
  UIFeature* ui = uiFeature.get();
  ShopViewRefs* view = ui ? ui->shopView.get() : nullptr;
  if (!view || !bow || !saveAndLoad) return;
  const int watched = saveAndLoad->data.WatchedRewardAdCount;
  // With Cost 5, two watched ads show the watch button with "2/5"; from the fifth ad on the take
  // button appears instead.
  if (watched >= bow->Cost) {
    SetActive(view->RewardBuyButton.get(), true);
    return;
  }
  if (RewardBuyButtonRefs* watch = view->RewardWatchButton.get()) {
    watch->gameObject()->SetActive(true);
    if (watch->ItemCost) watch->ItemCost->text = Count(watched) + "/" + Count(bow->Cost);
  }
}

void ShopInitLogic::ActivateMoneyBuyButton(BowRefs* bow) {
  UIFeature* ui = uiFeature.get();
  ShopViewRefs* view = ui ? ui->shopView.get() : nullptr;
  MoneyBuyButtonRefs* money = view ? view->MoneyBuyButton.get() : nullptr;
  if (!money || !bow || !saveAndLoad) return;
  // Shown even when the money is short, so the price stays visible. At a cost of 300 and a balance
  // of 250 the button does not react and is dimmed to 0.4; at 300 it is active and fully opaque.
  money->gameObject()->SetActive(true);
  if (money->ItemCost) money->ItemCost->text = Count(bow->Cost);
  const bool enough = saveAndLoad->data.earnerdMoneyCount >= bow->Cost;
  if (money->Button) money->Button->interactable = enough;
  if (money->CanvasGroup) money->CanvasGroup->alpha = enough ? 1.0f : kDimmedAlpha;
}

// The marks a player reads a bow's state by: selected, owned, for sale (and affordable) or
// locked, and which bow is on the stand.
void ShopInitLogic::RefreshItemLooks() {
  UIFeature* ui = uiFeature.get();
  ShopViewRefs* view = ui ? ui->shopView.get() : nullptr;
  if (!view || !saveAndLoad) return;
  const BowRefs* shown = shopFeature ? shopFeature->ItemObject.get() : nullptr;
  for (auto& ref : view->ItemButtons) {
    ShopButtonRefs* item = ref.get();
    BowRefs* bow = item ? item->BowRefs.get() : nullptr;
    if (!bow) continue;
    const bool owned = IsOwned(bow->Type);
    // Ownership is part of the test, so a saved selection the player does not own is not marked as
    // selected.
    const bool selected = owned && saveAndLoad->data.selectedBow == bow->Type;
    const bool affordable = !owned && CanAfford(*bow);
    if (engine::UIText* state = item->StateText.get()) {
      state->text = selected ? "SELECTED" : owned ? "OWNED" : "";
      state->gameObject()->SetActive(owned);
    }
    // Hidden for owned bows and for those not for sale, which show a dash without a currency
    // picture.
    SetActive(item->CostIcon.get(), !owned && ForSale(*bow));
    if (engine::UIImage* icon = item->CostIcon.get(); icon && !owned)
      icon->image = bow->isRewarded ? item->RewardCostImage : item->MoneyCostImage;
    // A bow that is not for sale counts as locked too, since CanAfford is false for it.
    SetActive(item->LockIcon.get(), !owned && !affordable);
    // Compared by Type because the stand holds a copy while the item holds the template.
    SetActive(item->PreviewedFrame.get(), shown && shown->Type == bow->Type);
    // The order decides the colour: an owned bow never reaches the affordable or locked colours,
    // and selected comes before owned.
    if (engine::UIImage* back = item->BackGround.get())
      back->SetColor(selected     ? item->SelectedColor
                     : owned      ? item->OwnedColor
                     : affordable ? item->ForSaleColor
                                  : item->LockedColor);
  }
}

// ---- purchase ----

void ShopInitLogic::BuyBow() {
  // Buys the bow on the stand, not one passed in. It must be affordable and not yet owned;
  // RefreshActiveButton offers an active buy button just for such a bow.
  BowRefs* b = shopFeature ? shopFeature->ItemObject.get() : nullptr;
  if (!b || !saveAndLoad) return;
  StoredData& data = saveAndLoad->data;
  // Ads are spent like money: one WatchedRewardAdCount serves all rewarded bows, so those used
  // here no longer count towards another.
  if (b->isRewarded)
    data.WatchedRewardAdCount =
        StoredData::Added(data.WatchedRewardAdCount, -static_cast<long long>(b->Cost), 0, StoredData::kMaxCount);
  else
    data.AddMoney(-static_cast<long long>(b->Cost));
  // Added before the switch, so the bow is already owned when OnSwitchBow is raised.
  data.buyedBows.push_back(b->Type);
  SwithCurrentBow();
  if (UIFeature* ui = uiFeature.get()) ui->OnUpdateMoney.Raise();
  // RefreshShop listens to this event, so payment, ownership and selection must all be stored by
  // now for the marks and buttons to come out right.
  if (ShopFeature* shop = shopFeature.get()) shop->OnShopClose.Raise();
  Tallium_BuyBow(b);
}

// Reports the unlock, with rarity and unlock type both taken from isRewarded: a money bow is sent
// as "common" with "specific_currency". The name sent is AnaliticsName, not the Name shown in the
// shop.
void ShopInitLogic::Tallium_BuyBow(BowRefs* bow) {
  if (!bow || !analyticsFeature) return;
  engine::AnalyticsParams p;
  p.Add("skin_type", std::string("bow"));
  p.Add("skin_name", bow->AnaliticsName);
  p.Add("skin_rarity", std::string(bow->isRewarded ? "rewarded" : "common"));
  p.Add("unlock_type", std::string(bow->isRewarded ? "specific_ads" : "specific_currency"));
  analyticsFeature->OnReportEvent.Raise("skin_unlock", p);  // reported and sent at once
}
