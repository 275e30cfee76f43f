#pragma once
// The sky over the player. At every level spawn the "Sky" object is loaded and hung under the
// player; arrows that fly into its trigger with their skill call down an arrow barrage on the
// current stage (default), lightning on up to MaxLightingShootCount targets (electro), or the
// change between day and night (magic, through EnvFeature.OnChangeDayTime). The barrage and the
// lightning are timed routines in scaled time; they stop when the next level starts to spawn.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class Collider;
class SceneObject;
}  // namespace engine
class EnvFeature;
class BossFeature;
class EnemyFeature;
class LevelFeature;
class AudioFeature;
class PlayerFeature;
class SaveAndLoadDataFeature;
class EnemyStageRefs;
class EnemyRefs;

class SkyLogic : public engine::Component {
  ENGINE_COMPONENT(SkyLogic)
 public:
  engine::Ref<EnvFeature> envFeature;
  engine::Ref<BossFeature> bossFeature;
  engine::Ref<EnemyFeature> enemyFeature;
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<AudioFeature> audioFeature;
  engine::Ref<PlayerFeature> playerFeature;
  engine::Ref<SaveAndLoadDataFeature> saveAndLoadDataFeature;
  int MaxLightingShootCount = 2;  // targets one lightning strike reaches

  static constexpr const char* kSkyKey = "Sky";

  engine::Routine TryInitSkyCollision();
  void SkyHitActions(engine::Collider* col);
  engine::Routine DefaultArrowActions();
  engine::Routine ElectroArrowActions();
  // Where the barrage falls: the middle of the stage's enemies, at the stage's height.
  static glm::vec3 StageCentre(const EnemyStageRefs& stage);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  EnemyStageRefs* CurrentStage() const;
  void StrikeWithLightning(engine::SceneObject* target, bool first);

  bool subscribed_ = false;
  std::vector<engine::Ref<EnemyRefs>> barrageEnemies_;  // the barrage's copy of a stage's enemies, kept
};
