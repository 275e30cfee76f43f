#pragma once
// The level-loading screen; the fill amount of LoadProgressBar is the bar.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UIView.h"

class LevelLoadViewRefs : public engine::Component {
  ENGINE_COMPONENT(LevelLoadViewRefs)
 public:
  engine::Ref<engine::UIView> View;
  engine::Ref<engine::UIImage> LoadProgressBar;
  // Shown when a build fails: the message and a button that tries the build again.
  engine::Ref<engine::UIText> errorTXT;
  engine::Ref<engine::UIButton> RetryLoadButton;
};
