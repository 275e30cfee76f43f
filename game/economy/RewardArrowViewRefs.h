#pragma once
// The reward-arrow offer in the lobby: a strip of the legendary arrows' icons rolls past an aim;
// a shot at it and a watched ad grant the arrow whose icon stood under the aim, for one level.
#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UIView.h"

class RewardArrowViewRefs : public engine::Component {
  ENGINE_COMPONENT(RewardArrowViewRefs)
 public:
  engine::Ref<engine::UIView> UIView;
  engine::Ref<engine::UIText> ArrowName;        // the heading: the offer's, then the won arrow's name
  engine::Ref<engine::UIImage> ArrowIcon;       // the won arrow
  engine::Ref<engine::SceneObject> ChooseText;  // the prompt under the strip
  // What each legendary arrow does: Holy, Demonic, Dragon, in that order.
  std::array<engine::Ref<engine::SceneObject>, 3> ArrowDescription;
  // The strip; its local x (canvas units) runs from 0 to 630 while it rolls.
  engine::Ref<engine::UIRect> IconsParent;
  std::vector<engine::Ref<engine::UIImage>> Icons;  // six, on the strip
  engine::Ref<engine::SceneObject> Aim;
  engine::Ref<engine::UIImage> ShootArrow;  // flies into the aim at the shot
  engine::Ref<engine::UIButton> YesArea;    // the strip itself: a tap on it shoots too
  engine::Ref<engine::UIButton> BtnYes;
  engine::Ref<engine::UIButton> BtnNo;
  engine::Ref<engine::UIButton> BtnClose;  // after the grant: play the level with the arrow
};
