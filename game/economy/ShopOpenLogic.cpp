/*
 * Shows and hides the shop screen together with the camera that films its stand. Awake looks up
 * the features, then OnEnable ties the lobby button, the close button and OnShopClose to ShopOpen
 * and ShopClose. Opening raises OnShopOpen first and only then shows the view and turns the camera
 * on.
 */
#include "game/economy/ShopOpenLogic.h"

#include "engine/core/Scene.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIView.h"
#include "game/core/LevelFeature.h"
#include "game/core/ShopFeature.h"
#include "game/core/UIFeature.h"

void ShopOpenLogic::Awake() {
  engine::Scene* s = scene();
  shopFeature = s->Find<ShopFeature>();
  uiFeature = s->Find<UIFeature>();
  levelFeature = s->Find<LevelFeature>();
}

// Subscriptions are never removed: made the first time the component is enabled.
void ShopOpenLogic::OnEnable() {
  // Without this flag, disabling and enabling the component again would add a second set of
  // handlers.
  if (subscribed_) return;
  subscribed_ = true;
  if (UIFeature* ui = uiFeature.get()) {
    if (LobbyViewRefs* lobby = ui->lobbyView.get(); lobby && lobby->ShopButton)
      lobby->ShopButton->onClick.Subscribe(this, [this] { ShopOpen(); });
    if (ShopViewRefs* shop = ui->shopView.get(); shop && shop->ShopCloseButton)
      shop->ShopCloseButton->onClick.Subscribe(this, [this] { ShopClose(); });
  }
  if (shopFeature) shopFeature->OnShopClose.Subscribe(this, [this] { ShopClose(); });
}

void ShopOpenLogic::ShopOpen() {
  // Only opening depends on the run state; ShopClose has no such test, so it can close the shop in
  // any state.
  if (!levelFeature || levelFeature->state != EnumLevelState::Lobby || !shopFeature) return;
  shopFeature->OnShopOpen.Raise();
  if (UIFeature* ui = uiFeature.get())
    if (ShopViewRefs* shop = ui->shopView.get(); shop && shop->UIView) shop->UIView->Show();
  if (engine::SceneObject* camera = shopFeature->ShopItemsCamera.get()) camera->SetActive(true);
}

void ShopOpenLogic::ShopClose() {
  if (UIFeature* ui = uiFeature.get())
    if (ShopViewRefs* shop = ui->shopView.get(); shop && shop->UIView) shop->UIView->Hide();
  if (ShopFeature* shop = shopFeature.get())
    if (engine::SceneObject* camera = shop->ShopItemsCamera.get()) camera->SetActive(false);
}
