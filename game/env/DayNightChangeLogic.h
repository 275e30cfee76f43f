#pragma once
// Day and night. When the sky has loaded, the saved time of day is applied (the sky box and the
// fog colour of EnvSettings). A magic arrow in the sky turns day to night or back: the saved flag
// flips, the player's sky hider takes the new colour, the fog fades over AnimationLenght, and a
// mask swells from the arrow to hide the sky while the sky box and the music change at the
// midpoint. All tweens run in scaled time.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"

namespace engine {
class Transform;
}
class EnvFeature;
class AudioFeature;
class PlayerFeature;
class SaveAndLoadDataFeature;

class DayNightChangeLogic : public engine::Component {
  ENGINE_COMPONENT(DayNightChangeLogic)
 public:
  engine::Ref<EnvFeature> envFeature;
  engine::Ref<AudioFeature> audioFeature;
  engine::Ref<PlayerFeature> playerFeature;
  engine::Ref<SaveAndLoadDataFeature> saveAndLoadDataFeature;
  float AnimationLenght = 1.2f;  // seconds of a whole change; the sky box swaps halfway

  void SetCurrentDayTime();
  void ChangeDayTime(engine::Transform* ArrowTransform);

  // A sky box material asset: a template whose first mesh renderer carries the material.
  static engine::MaterialPtr SkyBoxByKey(const std::string& key);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  bool subscribed_ = false;
};
