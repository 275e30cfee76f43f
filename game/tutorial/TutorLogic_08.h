#pragma once
// Tutorial slot 7: the universe arrow, which gives a random effect.
#include "game/core/TutorialFeature.h"
#include "game/tutorial/TutorLogicBase.h"

class TutorLogic_08 : public TutorLogicBase {
  ENGINE_COMPONENT(TutorLogic_08)
 public:
  TutorLogic_08() : TutorLogicBase(7, &TutorialFeature::eighthAims) {}

 protected:
  engine::Routine TutorActions() override;
};
