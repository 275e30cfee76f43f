#pragma once
// Opens the bow shop from the lobby's shop button (only while the run state is Lobby) and closes
// it with its close button or after a purchase (ShopFeature.OnShopClose). The shop's preview
// camera runs only while the shop is open.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class ShopFeature;
class UIFeature;
class LevelFeature;

class ShopOpenLogic : public engine::Component {
  ENGINE_COMPONENT(ShopOpenLogic)
 public:
  void ShopOpen();
  void ShopClose();

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  engine::Ref<ShopFeature> shopFeature;
  engine::Ref<UIFeature> uiFeature;
  engine::Ref<LevelFeature> levelFeature;
  bool subscribed_ = false;
};
