/*
 * Steps the saved count of completed levels by one and then raises OnNextLevelLoad to ask for a
 * level. The count changes before the event, so a handler that reads the record finds the new
 * value. Awake connects both buttons to these methods, and a missing button is skipped.
 */
#include "game/level/CheatPanelLogic.h"

#include "engine/core/Scene.h"
#include "engine/ui/UIButton.h"
#include "game/core/ArrowFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/UIFeature.h"

void CheatPanelLogic::Awake() {
  engine::Scene* s = scene();
  uiFeature = s->Find<UIFeature>();
  levelFeature = s->Find<LevelFeature>();
  saveAndLoad = s->Find<SaveAndLoadDataFeature>();
  arrowFeature = s->Find<ArrowFeature>();
  if (!uiFeature) return;
  if (engine::SceneObject* prev = uiFeature->PrevLevelButton.get())
    if (auto* b = prev->GetComponent<engine::UIButton>()) b->onClick.Subscribe(this, [this] { LoadPrevLevel(); });
  if (engine::SceneObject* next = uiFeature->NextLevelButton.get())
    if (auto* b = next->GetComponent<engine::UIButton>()) b->onClick.Subscribe(this, [this] { LoadNextLevel(); });
}

void CheatPanelLogic::LoadPrevLevel() {
  // The count stops at zero: 1 goes to 0 and loads, while 0 stays 0 and raises nothing.
  if (!saveAndLoad || saveAndLoad->data.completeLevelsCount <= 0) return;
  saveAndLoad->data.completeLevelsCount -= 1;
  if (levelFeature->OnNextLevelLoad.HasHandlers()) levelFeature->OnNextLevelLoad.Raise();
}

void CheatPanelLogic::LoadNextLevel() {
  if (!saveAndLoad) return;
  saveAndLoad->data.AddCompletedLevels(1);
  if (levelFeature->OnNextLevelLoad.HasHandlers()) levelFeature->OnNextLevelLoad.Raise();
}
