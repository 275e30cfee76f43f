/*
 * Binds the shared step pieces to entry 1 of tutorActions and to the marks in thirdAims.
 */
#pragma once
// Tutorial slot 1: the ice arrow.
#include "game/core/TutorialFeature.h"
#include "game/tutorial/TutorLogicBase.h"

class TutorLogic_03 : public TutorLogicBase {
  ENGINE_COMPONENT(TutorLogic_03)
 public:
  TutorLogic_03() : TutorLogicBase(1, &TutorialFeature::thirdAims) {}

 protected:
  engine::Routine TutorActions() override;
};
