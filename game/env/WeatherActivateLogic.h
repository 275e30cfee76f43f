#pragma once
// The weather the player carries. The player's weather objects are taken over when the player
// is loaded; at some levels the second of them comes on; a magic arrow in water swaps the
// weather for an alternative one drawn at random, and the next one clears it. The toggle belongs
// to this component, not to the level.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class EnvFeature;
class LevelFeature;
class SaveAndLoadDataFeature;
class PlayerFeature;

class WeatherActivateLogic : public engine::Component {
  ENGINE_COMPONENT(WeatherActivateLogic)
 public:
  engine::Ref<EnvFeature> envFeature;
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<SaveAndLoadDataFeature> saveAndLoad;
  engine::Ref<PlayerFeature> playerFeature;
  bool isWeatherChanged = false;
  int activeAlternativeWeatherIndex = 0;

  void LoadWeathers();
  void WeatherActivate();
  void WaetherChange();

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  bool subscribed_ = false;
};
