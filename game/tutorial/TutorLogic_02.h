#pragma once
// Tutorial slot 3: the fire arrow's skill, a shot into the ground that calls down a meteor. Without the skill the step
// only closes the overlay; it never lets the enemies it stopped walk again.
#include "game/core/TutorialFeature.h"
#include "game/tutorial/TutorLogicBase.h"

class TutorLogic_02 : public TutorLogicBase {
  ENGINE_COMPONENT(TutorLogic_02)
 public:
  TutorLogic_02() : TutorLogicBase(3, &TutorialFeature::secondAims) {}

 protected:
  engine::Routine TutorActions() override;
};
