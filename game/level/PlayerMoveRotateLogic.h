#pragma once
// Walks the player along the level's path from stop to stop, and turns the player toward the
// enemies of the stage it stands at.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class PlayerFeature;
class BowFeature;
class LevelFeature;
class EnemyFeature;
class BossFeature;
class AudioFeature;

class PlayerMoveRotateLogic : public engine::Component {
  ENGINE_COMPONENT(PlayerMoveRotateLogic)
 public:
  void PlayerToDefaultState();
  void PlayerToStart();  // back to the path's start pose, when a new level starts to build
  void MovePlayer();
  void StopPlayer();

  // The player's height above the path, metres.
  static constexpr float kPlayerHeight = 3.3f;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  void SetBowMove(bool move);
  void RotateToYaw(const glm::vec3& direction, float duration);

  engine::Ref<PlayerFeature> playerFeature;
  engine::Ref<BowFeature> bowFeature;
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<EnemyFeature> enemyFeature;
  engine::Ref<BossFeature> bossFeature;
  engine::Ref<AudioFeature> audioFeature;
  glm::vec3 lookDir{0.0f};
  int aliveEnemiesCount = 0;
  bool subscribed_ = false;
};
