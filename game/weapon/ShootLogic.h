#pragma once
// Turns taps on the shooting area into shots: the bow turns toward the tapped point (projected
// to the camera's far clip) and releases the loaded arrow along that line.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
}
class BowFeature;
class ArrowFeature;
class LevelFeature;
class UIFeature;
class VibroFeature;
class AudioFeature;
class ArrowRefs;

class ShootLogic : public engine::Component {
  ENGINE_COMPONENT(ShootLogic)
 public:
  void Shoot(glm::vec2 clickPosition);
  void TryUniverseSkillActivate(ArrowRefs* arrow, glm::vec3 rotation);
  void SelectUniverseArrowEffect(ArrowRefs* arrow);

  // The aim rotation for a screen point: from the camera toward the point at the far clip.
  static glm::quat AimRotation(const engine::Camera& camera, glm::vec2 screenPoint);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  void Release(glm::quat aim);
  engine::Ref<BowFeature> bowFeature;
  engine::Ref<ArrowFeature> arrowFeature;
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<UIFeature> uiFeature;
  engine::Ref<VibroFeature> vibroFeature;
  engine::Ref<AudioFeature> audioFeature;
  bool subscribed_ = false;
};
