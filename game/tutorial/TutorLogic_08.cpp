/*
 * Reuses the instruction line after the choice: EndChoice hides it, so the second text is shown
 * afterwards and hidden separately.
 */
#include "game/tutorial/TutorLogic_08.h"

engine::Routine TutorLogic_08::TutorActions() {
  co_await WhileInLobby();
  Block(6, false);
  StopEnemies();
  engine::SceneObject* hint = Hint(&TutorialFeature::universeArrowClick);
  co_await BeginChoice(6, EnumArrowType::Universe, "Choose the Universe Arrow", hint);
  EndChoice(6, hint);
  ShowChooseText("Gives a random effect");
  co_await ShowAim(0);
  HideChooseText();
  Finish(6, false);
}
