#pragma once
// The level progress bar with the current and the next level number.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UIView.h"

class ProgressBarView : public engine::Component {
  ENGINE_COMPONENT(ProgressBarView)
 public:
  engine::Ref<engine::UIView> View;
  engine::Ref<engine::UIImage> progressLine;
  engine::Ref<engine::UIText> currentLVL;
  engine::Ref<engine::UIText> nextLVL;
};
