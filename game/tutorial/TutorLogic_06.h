#pragma once
// Tutorial slot 5: the tornado arrow raises a tornado, then any elemental arrow turns it elemental; the tornado is kept
// standing while the player chooses and shoots.
#include "game/core/TutorialFeature.h"
#include "game/tutorial/TutorLogicBase.h"

class TutorLogic_06 : public TutorLogicBase {
  ENGINE_COMPONENT(TutorLogic_06)
 public:
  TutorLogic_06() : TutorLogicBase(5, &TutorialFeature::sixthAims) {}

 protected:
  engine::Routine TutorActions() override;
};
