#pragma once
// Tutorial slot 4: the electro arrow, and with its skill a shot into the sky that calls down lightning.
#include "game/core/TutorialFeature.h"
#include "game/tutorial/TutorLogicBase.h"

class TutorLogic_05 : public TutorLogicBase {
  ENGINE_COMPONENT(TutorLogic_05)
 public:
  TutorLogic_05() : TutorLogicBase(4, &TutorialFeature::fifthAims) {}

 protected:
  engine::Routine TutorActions() override;
};
