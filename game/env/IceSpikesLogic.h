#pragma once
// An ice arrow with its skill in the ground raises ice spikes there. Their trigger is on for two
// physics steps only, so just the enemies standing on the spot are hurt (1 point) and flung up;
// then the spikes stay as decoration in the level.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
}
class EnvFeature;
class EnemyFeature;
class LevelFeature;
class AudioFeature;

class IceSpikesLogic : public engine::Component {
  ENGINE_COMPONENT(IceSpikesLogic)
 public:
  engine::Ref<EnvFeature> envFeature;
  engine::Ref<EnemyFeature> enemyFeature;
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<AudioFeature> audioFeature;

  void SpawnIceSpikes(glm::vec3 ArrowHitPosition);
  void SpikesAction(engine::Collider* EnemyCollider);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  bool subscribed_ = false;
};
