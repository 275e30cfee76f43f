#pragma once
// A pop-up text template shown over an enemy (lethal shot, head shot, immune): the label and the
// tween animation that plays the pop-up and reports when it is done.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/WorldText.h"
#include "game/enemy/TextPopUpAnimation.h"

class EnemyTextRefs : public engine::Component {
  ENGINE_COMPONENT(EnemyTextRefs)
 public:
  engine::Ref<engine::WorldText> Text;
  engine::Ref<TextPopUpAnimation> Animation;
};
