/*
 * Leads the player through two choices, first the tornado arrow and then an element for it, each
 * followed by aimed shots. During the second choice and its shot the routine runs frame by frame,
 * so it can renew the tornadoes' timers while it waits.
 */
#include "game/tutorial/TutorLogic_06.h"

#include "game/core/EnvFeature.h"
#include "game/env/EnvSettings.h"
#include "game/env/TornadoRefs.h"

namespace {

// No tornado collapses while the player chooses and shoots: every one alive is kept at a fresh
// tornado's life.
void KeepTornadoesStanding(EnvFeature* env) {
  if (!env || !env->Settings) return;
  for (engine::Ref<TornadoRefs>& ref : env->ActiveTorndoList)
    if (TornadoRefs* t = ref.get()) t->AliveTimer = env->Settings->DefaultTornadoLiveTime;
}

}  // namespace

engine::Routine TutorLogic_06::TutorActions() {
  co_await WhileInLobby();
  Block(4, true);
  StopEnemies();
  engine::SceneObject* hint = Hint(&TutorialFeature::tornadoArrowClick);
  co_await BeginChoice(4, EnumArrowType::Tornado, "Choose the Tornado Arrow", hint);
  EndChoice(4, hint);

  if (HasSkill(EnumArrowSkills::Tornado_1)) {
    co_await ShowAim(2);
    co_await engine::WaitForSeconds(0.5f);
  }
  // Marks are not shown in array order: with the skill the order is 2, 0, 1, otherwise 0, 1.
  co_await ShowAim(0);

  // Pick any element for the tornado.
  ShowChooseText("Pick any");
  for (int i = 1; i <= 3; ++i) SetButton(i, true);
  SetButton(4, false);
  engine::SceneObject* hints[] = {Hint(&TutorialFeature::fireArrowClick), Hint(&TutorialFeature::iceArrowClick),
                                  Hint(&TutorialFeature::electroArrowClick)};
  for (engine::SceneObject* h : hints)
    if (h) h->SetActive(true);
  // Loading any other kind ends the loop. A plain WaitUntil would leave the timers running down.
  while (LoadedArrow() == EnumArrowType::Tornado) {
    KeepTornadoesStanding(envFeature.get());
    co_await engine::NextFrame{};
  }
  HideChooseText();
  for (int i = 1; i <= 3; ++i) SetButton(i, false);
  for (engine::SceneObject* h : hints)
    if (h) h->SetActive(false);

  // The returned wait is not needed: the call itself shows and wires the mark, and the loop below
  // does the waiting.
  ShowAim(1);
  while (AimRefs* aim = Aim(1)) {
    if (aim->isClicked) break;
    KeepTornadoesStanding(envFeature.get());
    co_await engine::NextFrame{};
  }
  Finish(4, true);
}
