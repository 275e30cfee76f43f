#pragma once
// The arrow unlock bar on the complete screen: the next arrow's icon and name, the fill line and
// its percentage.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"

class OpenBarRefs : public engine::Component {
  ENGINE_COMPONENT(OpenBarRefs)
 public:
  engine::Ref<engine::UIImage> arrow_icon;
  engine::Ref<engine::SceneObject> ArrowUpgradeFrame;  // decoration; no logic drives it
  engine::Ref<engine::UIImage> progressLine;           // fill amount is the bar
  engine::Ref<engine::UIText> currentOpenPercent;
  engine::Ref<engine::UIText> currentItem;
};
