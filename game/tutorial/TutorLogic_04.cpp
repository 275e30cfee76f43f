/*
 * Blocks buttons 0 to 2, reopens button 2 for the choice, then awaits one tap, or two with Ice_1.
 */
#include "game/tutorial/TutorLogic_04.h"

engine::Routine TutorLogic_04::TutorActions() {
  co_await WhileInLobby();
  Block(2, false);
  StopEnemies();
  engine::SceneObject* hint = Hint(&TutorialFeature::iceArrowClick);
  co_await BeginChoice(2, EnumArrowType::Ice, "Choose the Ice Arrow", hint);
  EndChoice(2, hint);
  co_await ShowAim(0);
  if (HasSkill(EnumArrowSkills::Ice_1)) co_await ShowAim(1);
  Finish(2, false);
}
