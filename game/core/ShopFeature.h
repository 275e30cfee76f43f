#pragma once
// Hub of the bow shop and its preview.
#include "engine/core/Channel.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/weapon/BowRefs.h"

class ShopFeature : public engine::Component {
  ENGINE_COMPONENT(ShopFeature)
 public:
  // The shop was opened; by ShopOpenLogic. No arguments.
  engine::Channel<> OnShopOpen{"ShopFeature", "OnShopOpen"};
  // The shop closed after a purchase; by ShopInitLogic. No arguments.
  engine::Channel<> OnShopClose{"ShopFeature", "OnShopClose"};
  // Refresh the shop; by the bow ad reward. No arguments.
  engine::Channel<> OnRefresh{"ShopFeature", "OnRefresh"};

  engine::Ref<engine::SceneObject> ShopItemsCamera;   // renders the bow preview
  engine::Ref<engine::Transform> ItemSpawnTransform;  // where the preview bow is placed
  engine::Ref<BowRefs> ItemObject;                    // the preview bow shown now
};
