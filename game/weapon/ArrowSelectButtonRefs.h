#pragma once
// One arrow button of the play screen: the kind it loads, its icon, the pressable button (whose
// object is shown or hidden as the kind opens) and the frame shown while the kind's skill is on.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "game/weapon/EnumArrowType.h"

class ArrowSelectButtonRefs : public engine::Component {
  ENGINE_COMPONENT(ArrowSelectButtonRefs)
 public:
  EnumArrowType type = EnumArrowType::None;
  engine::Ref<engine::UIImage> ArrowIcon;
  engine::Ref<engine::UIButton> Button;
  engine::Ref<engine::SceneObject> FirstSkillFrame;
};
