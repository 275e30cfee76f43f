#pragma once
// The one-line hint over the play screen (a new arrow's name and power, the head-shot advice):
// its object is hidden until a hint shows; the group fades it in and out.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UICanvasGroup.h"
#include "engine/ui/UIText.h"

class HintViewRefs : public engine::Component {
  ENGINE_COMPONENT(HintViewRefs)
 public:
  engine::Ref<engine::UICanvasGroup> Group;
  engine::Ref<engine::UIText> hintTXT;
};
