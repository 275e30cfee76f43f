/*
 * Holds references to the parts of the level-complete screen and has no logic of its own;
 * InitStateButtonsLogic connects nextLevelBTN and NoThanksButton to one handler, so both leave the
 * screen the same way.
 */
#pragma once
// The level-complete screen: Next, No thanks and the bonus shot.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIView.h"

class CompleteViewRefs : public engine::Component {
  ENGINE_COMPONENT(CompleteViewRefs)
 public:
  engine::Ref<engine::UIView> UIView;
  engine::Ref<engine::UIButton> nextLevelBTN;
  engine::Ref<engine::UIButton> NoThanksButton;
  engine::Ref<engine::SceneObject> ShootRewardObject;
  engine::Ref<engine::Transform> Aim;
  engine::Ref<engine::Transform> Arrow;
  engine::Ref<engine::UIButton> ShootButton;
};
