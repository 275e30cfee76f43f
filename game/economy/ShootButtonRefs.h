#pragma once
// The bonus shot's button on the complete screen: its background, the reward text and the
// video-ad mark. It sits on the same object as CompleteViewRefs.ShootButton.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"

class ShootButtonRefs : public engine::Component {
  ENGINE_COMPONENT(ShootButtonRefs)
 public:
  engine::Ref<engine::UIButton> Button;
  engine::Ref<engine::UIImage> ImageButton;
  engine::Ref<engine::UIText> TextButton;
  engine::Ref<engine::UIImage> AdsIcon;
};
