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
  if (!tutorial || !tutorial->isShowTutor || !tutorial->settings || !saveAndLoad) return;
  const int completed = saveAndLoad->data.completeLevelsCount;
  const std::vector<int>& levels = tutorial->settings->tutorialLevels;
  for (size_t k = 0; k < levels.size(); ++k) {
    if (levels[k] != completed) continue;
    if (k >= tutorial->tutorActions.size()) return;  // an entry past the eighth names no step
    ResetTutorBlocking();
    if (tutorial->TutorView) tutorial->TutorView->Show();
    if (tutorial->tutorActions[k].HasHandlers()) tutorial->tutorActions[k].Raise();
    return;
  }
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
