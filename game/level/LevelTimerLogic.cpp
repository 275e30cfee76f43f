/*
 * Runs a once-a-second coroutine while the level is in the Running state: a state change can start
 * it, and it ends itself at the first tick that finds another state.
 */
#include "game/level/LevelTimerLogic.h"

#include "engine/core/Scene.h"
#include "game/core/LevelFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"

void LevelTimerLogic::Awake() {
  levelFeature = scene()->Find<LevelFeature>();
  saveAndLoad = scene()->Find<SaveAndLoadDataFeature>();
  if (levelFeature) levelFeature->OnStateChanged.Subscribe(this, [this] { TryStartTimer(); });
}

void LevelTimerLogic::TryStartTimer() {
  if (levelFeature->state == EnumLevelState::Running) StartCoroutine(Timer());
}

engine::Routine LevelTimerLogic::Timer() {
  while (true) {
    if (!levelFeature || levelFeature->state != EnumLevelState::Running) co_return;
    // The second is added before the wait, so a run already counts 1 ahead of its first pause.
    if (saveAndLoad)
      saveAndLoad->data.timeOnLevel = StoredData::Added(saveAndLoad->data.timeOnLevel, 1, 0, StoredData::kMaxSeconds);
    co_await engine::WaitForSecondsRealtime(1.0f);
  }
}
