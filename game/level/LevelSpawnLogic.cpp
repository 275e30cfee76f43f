#include "game/level/LevelSpawnLogic.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/TweenManager.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIText.h"
#include "game/core/BossFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/UIFeature.h"
#include "game/level/LevelLoadViewRefs.h"

void LevelSpawnLogic::Awake() {
  engine::Scene* s = scene();
  levelFeature = s->Find<LevelFeature>(true);
  bossFeature = s->Find<BossFeature>(true);
  saveAndLoad = s->Find<SaveAndLoadDataFeature>(true);
  uiFeature = s->Find<UIFeature>(true);
  if (!levelFeature) {
    engine::Log::Error("LEVEL: LevelSpawnLogic found no LevelFeature; no level will be built");
    return;
  }
  levelFeature->OnNextLevelLoad.Subscribe(this, [this] { SpawnLevelAsync(); });
}

void LevelSpawnLogic::Start() {
  SpawnLevelAsync();
}

int LevelSpawnLogic::ChooseLevelIndex(int completed, int count) {
  if (count <= 0) return -1;
  if (completed < 0) completed = 0;
  if (completed < count) return completed;
  // Too few levels to skip the first five: play them all again in order.
  if (count <= kLevelsNotReplayed) return completed % count;
  return (completed - kLevelsNotReplayed) % (count - kLevelsNotReplayed) + kLevelsNotReplayed;
}

void LevelSpawnLogic::SpawnLevelAsync() {
  if (!levelFeature) return;
  if (spawning_) {
    pending_ = true;
    return;
  }
  if (!isActiveAndEnabled()) return;
  StartCoroutine(SpawnRoutine());
}

void LevelSpawnLogic::DestroyCurrentLevel() {
  if (!levelFeature) return;
  if (LevelRefs* level = levelFeature->level.get()) scene()->Destroy(level->gameObject());
}

engine::Routine LevelSpawnLogic::SpawnRoutine() {
  spawning_ = true;
  do {
    pending_ = false;
    LevelFeature* feature = levelFeature.get();
    if (!feature) break;
    feature->OnStartSpawnNextlevel.Raise();
    if (feature->level) DestroyCurrentLevel();

    const int completed = saveAndLoad ? saveAndLoad->data.completeLevelsCount : 0;
    const int count = feature->LevelCollection ? static_cast<int>(feature->LevelCollection->Levels.size()) : 0;
    const int index = ChooseLevelIndex(completed, count);
    if (index < 0) {
      const std::string error = "LEVEL: the level collection holds no levels";
      engine::Log::Error(error);
      ShowBuildError(error);
      continue;
    }
    const std::string key = feature->LevelCollection->Levels[static_cast<size_t>(index)];
    engine::Task build = feature->OnGenerateLevel.HasHandlers()
                             ? feature->OnGenerateLevel.Invoke(key)
                             : engine::Task::Failed("LEVEL: " + key + ": nothing builds levels");
    if (!build.IsDone()) co_await build;
    feature = levelFeature.get();
    if (!feature) break;
    if (build.IsFailed()) {
      // The builder has logged the file and the problem; the game stays usable.
      engine::Physics::autoSimulation = true;
      ShowBuildError(build.error());
      continue;
    }
    if (LevelRefs* level = feature->level.get()) MakeFightRoom(*level->gameObject());
    feature->OnLevelSpawn.Raise();
    feature->isLevelSpawn = true;
    // After OnLevelSpawn: the boss reference is refreshed by one of its handlers.
    if (feature->Settings)
      feature->MoneyPerLevel = bossFeature && bossFeature->boss ? feature->Settings->MoneyPerBossLevel
                                                                : feature->Settings->MoneyPerDefaultLevel;
  } while (pending_);
  spawning_ = false;
}

void LevelSpawnLogic::MakeFightRoom(engine::SceneObject& level) {
  // An arrow sticks in what it hits and becomes its child: room for a few under every object an
  // arrow can hit, so that a hit in the fight makes no trip to the heap for it.
  level.ForEachComponentInChildren<engine::Collider>(
      true, [](engine::Collider& c) { c.gameObject()->ReserveChildren(kStuckArrowsRoom); });
  // The fight's tweens (falls, wake-ups, pop-up texts, the UI's) at their busiest.
  if (engine::Scene* s = level.scene()) s->tweens().Reserve(kTweensRoom);
}

void LevelSpawnLogic::ShowBuildError(const std::string& error) {
  LevelLoadViewRefs* view = uiFeature ? uiFeature->levelLoadView.get() : nullptr;
  if (!view) return;
  if (engine::UIText* text = view->errorTXT.get()) {
    text->SetText("The level could not be loaded.");
    text->gameObject()->SetActive(true);
  }
  if (engine::UIButton* retry = view->RetryLoadButton.get()) {
    if (!retryBound_) {
      retryBound_ = true;
      retry->onClick.Subscribe(this, [this] {
        if (levelFeature) levelFeature->OnNextLevelLoad.Raise();
      });
    }
    retry->gameObject()->SetActive(true);
  }
}
