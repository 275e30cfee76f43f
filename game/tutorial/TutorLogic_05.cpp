/*
 * Blocks buttons 0 to 3, reopens button 3 for the choice, then awaits two taps, or three with
 * Electro_1 after a short pause.
 */
#include "game/tutorial/TutorLogic_05.h"

engine::Routine TutorLogic_05::TutorActions() {
  co_await WhileInLobby();
  Block(3, false);
  StopEnemies();
  engine::SceneObject* hint = Hint(&TutorialFeature::electroArrowClick);
  co_await BeginChoice(3, EnumArrowType::Electro, "Choose the Electro Arrow", hint);
  EndChoice(3, hint);
  co_await ShowAim(0);
  co_await ShowAim(1);
  if (HasSkill(EnumArrowSkills::Electro_1)) {
    co_await engine::WaitForSeconds(0.5f);
    co_await ShowAim(2);
  }
  Finish(3, false);
}
