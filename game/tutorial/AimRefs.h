#pragma once
// An aim mark of a tutorial step: a mark on the overlay over a point the step wants shot. A tap
// on it shoots the loaded arrow at the mark's centre (its transform's x and y, screen pixels).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIImage.h"
#include "game/core/SpriteTapCatcher.h"

class AimRefs : public engine::Component {
  ENGINE_COMPONENT(AimRefs)
 public:
  bool isClicked = false;  // tapped since its step last started
  engine::Ref<engine::UIImage> aimIMG;
  engine::Ref<SpriteTapCatcher> spriteTapCatcher;  // forwards the taps on the mark
};
