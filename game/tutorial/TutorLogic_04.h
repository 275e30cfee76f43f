#pragma once
// Tutorial slot 2: the ice arrow again, and with its skill a shot into the ground that raises ice spikes.
#include "game/core/TutorialFeature.h"
#include "game/tutorial/TutorLogicBase.h"

class TutorLogic_04 : public TutorLogicBase {
  ENGINE_COMPONENT(TutorLogic_04)
 public:
  TutorLogic_04() : TutorLogicBase(2, &TutorialFeature::fourthAims) {}

 protected:
  engine::Routine TutorActions() override;
};
