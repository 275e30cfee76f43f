#pragma once
// Tutorial slot 0, the first level: a plain shot, then the fire arrow, then the walk to the next camp and one more shot
// there.
#include "game/core/TutorialFeature.h"
#include "game/tutorial/TutorLogicBase.h"

class TutorLogic_01 : public TutorLogicBase {
  ENGINE_COMPONENT(TutorLogic_01)
 public:
  TutorLogic_01() : TutorLogicBase(0, &TutorialFeature::firstAims) {}

 protected:
  engine::Routine TutorActions() override;
};
