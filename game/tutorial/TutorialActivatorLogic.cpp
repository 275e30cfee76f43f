/*
 * Ties the tutorial to the level cycle through two LevelFeature events. When the next level starts
 * to build, the reset event stops the running step. When a level spawns, the completed-level count
 * selects a slot, the controls are reopened, the overlay is shown and that slot's action is
 * raised. The steps are reached through TutorialFeature's events, not by direct calls.
 */
#include "game/tutorial/TutorialActivatorLogic.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIButton.h"
#include "game/core/LevelFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/TutorialFeature.h"
#include "game/core/UIFeature.h"
#include "game/level/PlayViewRefs.h"
#include "game/weapon/ArrowSelectButtonRefs.h"

void TutorialActivatorLogic::Awake() {
  engine::Scene* s = scene();
  tutorialFeature = s->Find<TutorialFeature>();
  levelFeature = s->Find<LevelFeature>();
  uiFeature = s->Find<UIFeature>();
  saveAndLoad = s->Find<SaveAndLoadDataFeature>();
}

void TutorialActivatorLogic::OnEnable() {
  // The flag prevents a second subscription on re-enable, which would start the step twice per
  // spawn.
  if (subscribed_ || !levelFeature) return;
  subscribed_ = true;
  levelFeature->OnStartSpawnNextlevel.Subscribe(this, [this] { ResetTutorCoroutines(); });
  levelFeature->OnLevelSpawn.Subscribe(this, [this] { TryActivateTutor(); });
}

void TutorialActivatorLogic::ResetTutorCoroutines() {
  TutorialFeature* tutorial = tutorialFeature.get();
  if (tutorial && tutorial->OnResetTutorCoroutines.HasHandlers()) tutorial->OnResetTutorCoroutines.Raise();
}

void TutorialActivatorLogic::TryActivateTutor() {
  TutorialFeature* tutorial = tutorialFeature.get();
  if (!tutorial || !saveAndLoad) return;
  const int k = tutorial->StepSlotAt(saveAndLoad->data.completeLevelsCount);
  // A negative slot means no step belongs to this count, and the controls and overlay stay
  // untouched.
  if (k < 0) return;
  // A stopped step leaves its buttons disabled, so they are reopened first. Doing this after the
  // raise could undo the new step's own block.
  ResetTutorBlocking();
  if (tutorial->TutorView) tutorial->TutorView->Show();
  auto& step = tutorial->tutorActions[static_cast<size_t>(k)];
  if (step.HasHandlers()) step.Raise();
}

void TutorialActivatorLogic::ResetTutorBlocking() {
  if (PlayViewRefs* play = uiFeature ? uiFeature->playView.get() : nullptr) {
    for (engine::Ref<ArrowSelectButtonRefs>& ref : play->SelectButtons)
      if (ArrowSelectButtonRefs* b = ref.get(); b && b->Button) b->Button->SetEnabled(true);
    if (play->arrowShootArea) play->arrowShootArea->SetEnabled(true);
  }
  TutorialFeature* tutorial = tutorialFeature.get();
  if (!tutorial) return;
  if (tutorial->chooseText) tutorial->chooseText->gameObject()->SetActive(false);
  for (engine::Ref<engine::SceneObject>* hint :
       {&tutorial->defaultArrowClick, &tutorial->fireArrowClick, &tutorial->iceArrowClick, &tutorial->electroArrowClick,
        &tutorial->tornadoArrowClick, &tutorial->magicArrowClick, &tutorial->universeArrowClick})
    if (engine::SceneObject* o = hint->get()) o->SetActive(false);
}
