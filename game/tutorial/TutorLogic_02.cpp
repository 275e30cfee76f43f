/*
 * Asks for the fire arrow and one aimed shot, then pauses before returning the controls.
 */
#include "game/tutorial/TutorLogic_02.h"

engine::Routine TutorLogic_02::TutorActions() {
  Info("Start Fire Ground");
  co_await WhileInLobby();
  // Checked before Block, so this exit has nothing to unblock.
  if (!HasSkill(EnumArrowSkills::Fire_1)) {
    HideView();
    co_return;
  }
  Block(2, false);
  StopEnemies();
  engine::SceneObject* hint = Hint(&TutorialFeature::fireArrowClick);
  co_await BeginChoice(1, EnumArrowType::Fire, "Choose the Fire Arrow", hint);
  EndChoice(1, hint);
  co_await ShowAim(0);
  co_await engine::WaitForSeconds(2.0f);
  // The enemies it stopped stay where they are.
  Unblock(2, false);
  HideView();
}
