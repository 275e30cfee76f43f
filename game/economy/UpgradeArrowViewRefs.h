#pragma once
// The arrow skill upgrade offer: title, question, the skill's description, the answers (MoneyYes
// is the free first offer's button) and the arrow's icon before and after.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UIView.h"

class UpgradeArrowViewRefs : public engine::Component {
  ENGINE_COMPONENT(UpgradeArrowViewRefs)
 public:
  engine::Ref<engine::UIView> UIView;
  engine::Ref<engine::UIText> Title;
  engine::Ref<engine::UIText> Question;
  engine::Ref<engine::UIText> SkillDescription;
  engine::Ref<engine::UIButton> YesArea;
  engine::Ref<engine::UIButton> BtnYes;
  engine::Ref<engine::UIButton> MoneyYes;
  engine::Ref<engine::UIButton> BtnNo;
  engine::Ref<engine::UIImage> DefaultArrowIcon;
  engine::Ref<engine::UIImage> UpgradeArrowIcon;
};
