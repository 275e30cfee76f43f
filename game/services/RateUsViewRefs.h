#pragma once
// The rate-us prompt: its view, the close and OK buttons and the star buttons in display order.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIView.h"
#include "game/services/RateUsBtnRefs.h"

class RateUsViewRefs : public engine::Component {
  ENGINE_COMPONENT(RateUsViewRefs)
 public:
  engine::Ref<engine::UIView> View;
  engine::Ref<engine::UIButton> BtnClose;
  engine::Ref<engine::UIButton> BtnOk;
  std::vector<engine::Ref<RateUsBtnRefs>> BtnStars;
};
