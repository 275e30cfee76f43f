#pragma once
// Tutorial slot 6: the magic arrow, twice, and with its skill a shot into the sky that turns day into night.
#include "game/core/TutorialFeature.h"
#include "game/tutorial/TutorLogicBase.h"

class TutorLogic_07 : public TutorLogicBase {
  ENGINE_COMPONENT(TutorLogic_07)
 public:
  TutorLogic_07() : TutorLogicBase(6, &TutorialFeature::seventhAims) {}

 protected:
  engine::Routine TutorActions() override;
};
