#pragma once
// A fire arrow with its skill in the ground calls down a meteor: it appears MeteorSpawHeight
// above the hit point, its shadow darkens and widens on the ground, it falls at constant speed
// for MeteorFallTime killing what it touches (the enemies' and the boss's own catchers see its
// collider), and bursts on impact into fragments, raising EnvFeature.OnExplode once. Tweens run
// in scaled time; the meteor stays in its level.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class EnvFeature;
class LevelFeature;
class AudioFeature;
class MeteorRefs;

class MeteorLogic : public engine::Component {
  ENGINE_COMPONENT(MeteorLogic)
 public:
  engine::Ref<EnvFeature> envFeature;
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<AudioFeature> audioFeature;
  float MeteorFallTime = 2.0f;  // seconds from appearing to impact
  int MeteorSpawHeight = 58;    // world units above the hit point

  void MeteorFalling(glm::vec3 ArrowHitPosition);
  void Impact(MeteorRefs* meteor);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  bool subscribed_ = false;
};
