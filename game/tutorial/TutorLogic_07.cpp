/*
 * Blocks buttons 0 to 5 and turning, reopens button 5 for the choice, then awaits two taps, or
 * three with Magic_1.
 */
#include "game/tutorial/TutorLogic_07.h"

engine::Routine TutorLogic_07::TutorActions() {
  co_await WhileInLobby();
  Block(5, true);
  StopEnemies();
  engine::SceneObject* hint = Hint(&TutorialFeature::magicArrowClick);
  co_await BeginChoice(5, EnumArrowType::Magic, "Choose the Magic Arrow", hint);
  EndChoice(5, hint);
  co_await ShowAim(0);
  co_await engine::WaitForSeconds(0.5f);
  co_await ShowAim(1);
  if (HasSkill(EnumArrowSkills::Magic_1)) co_await ShowAim(2);
  Finish(5, true);
}
