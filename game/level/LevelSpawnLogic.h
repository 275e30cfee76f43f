#pragma once
// Chooses the level to play, tears the old one down and announces the build.
//
// SpawnLevelAsync runs on this component's first frame and on every LevelFeature.OnNextLevelLoad.
// A request that arrives while a build is running is kept and served once that build has ended
// (several such requests make one more build). A failed build is logged, physics runs again and
// the level-load view shows the error with a button that tries again.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class SceneObject;
}  // namespace engine
class LevelFeature;
class BossFeature;
class SaveAndLoadDataFeature;
class UIFeature;

class LevelSpawnLogic : public engine::Component {
  ENGINE_COMPONENT(LevelSpawnLogic)
 public:
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<BossFeature> bossFeature;
  engine::Ref<SaveAndLoadDataFeature> saveAndLoad;
  engine::Ref<UIFeature> uiFeature;

  void SpawnLevelAsync();
  void DestroyCurrentLevel();

  // Index into a collection of `count` keys after `completed` wins: in order the first time
  // through, then cycling through the sixth level onwards. A collection of five levels or fewer
  // is replayed from the start; -1 for an empty collection.
  static int ChooseLevelIndex(int completed, int count);
  static constexpr int kLevelsNotReplayed = 5;

  bool isSpawning() const { return spawning_; }

  // Room, made as the level is built (before OnLevelSpawn), for what a fight adds to it: arrows
  // stuck in its objects, tweens at the fight's busiest.
  static void MakeFightRoom(engine::SceneObject& level);
  static constexpr size_t kStuckArrowsRoom = 2;
  static constexpr size_t kTweensRoom = 256;

 protected:
  void Awake() override;
  void Start() override;

 private:
  engine::Routine SpawnRoutine();
  void ShowBuildError(const std::string& error);

  bool spawning_ = false;
  bool pending_ = false;
  bool retryBound_ = false;
};
