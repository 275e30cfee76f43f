#pragma once
// The lobby screen: Start, the level caption (or the boss caption) and the shop entry.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UIView.h"

class LobbyViewRefs : public engine::Component {
  ENGINE_COMPONENT(LobbyViewRefs)
 public:
  engine::Ref<engine::UIView> UIView;
  engine::Ref<engine::UIButton> StartButton;
  engine::Ref<engine::UIText> levelTXT;
  engine::Ref<engine::UIText> boss_levelTXT;
  engine::Ref<engine::UIButton> ShopButton;
  engine::Ref<engine::SceneObject> ShopHasAwaliableItemIcon;
};
