/*
 * Switches the player's weather objects on and off in answer to events. Awake finds the features
 * and OnEnable subscribes; LoadWeathers then hands the player's two lists to EnvFeature, where the
 * other two methods read them. Until that has happened the lists give nothing to switch on.
 */
#include "game/env/WeatherActivateLogic.h"

#include "engine/core/Scene.h"
#include "game/core/EnvFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/PlayerFeature.h"
#include "game/core/RandomHelper.h"
#include "game/core/SaveAndLoadDataFeature.h"

void WeatherActivateLogic::Awake() {
  engine::Scene* s = scene();
  envFeature = s->Find<EnvFeature>();
  levelFeature = s->Find<LevelFeature>();
  saveAndLoad = s->Find<SaveAndLoadDataFeature>();
  playerFeature = s->Find<PlayerFeature>();
}

void WeatherActivateLogic::OnEnable() {
  // The flag keeps a second enable from subscribing twice. The save feature is not required here,
  // as WeatherActivate tests it itself.
  if (subscribed_ || !envFeature || !levelFeature || !playerFeature) return;
  subscribed_ = true;
  levelFeature->OnLevelSpawn.Subscribe(this, [this] { WeatherActivate(); });
  envFeature->OnWaterHittingMagicArrow.Subscribe(this, [this] { WaetherChange(); });
  playerFeature->OnPlayerLoaded.Subscribe(this, [this] { LoadWeathers(); });
  // The player may have been created before this component woke.
  if (playerFeature->player) LoadWeathers();
}

void WeatherActivateLogic::LoadWeathers() {
  PlayerRefs* player = playerFeature ? playerFeature->player.get() : nullptr;
  if (!player || !envFeature) return;
  // Assignment replaces the former lists, so loading again does not pile up entries.
  envFeature->Weathers = player->Weathers;
  envFeature->WeathersAltrnative = player->WeathersAltrnative;
}

void WeatherActivateLogic::WeatherActivate() {
  if (!envFeature || !saveAndLoad) return;
  const int n = static_cast<int>(envFeature->Weathers.size());
  if (n < 2) return;
  // With two weathers this passes at 2, 5, 8 completed levels, with three at 2, 6, 10. The size
  // test above also guards the index 1 below.
  if (saveAndLoad->data.completeLevelsCount % (n + 1) != 2) return;
  if (engine::SceneObject* weather = envFeature->Weathers[1].get()) weather->SetActive(true);
}

void WeatherActivateLogic::WaetherChange() {
  if (!envFeature) return;
  auto& alternatives = envFeature->WeathersAltrnative;
  if (!isWeatherChanged) {
    for (auto& w : envFeature->Weathers)
      if (w) w->SetActive(false);
    // Leaves the flag unset, so the next magic arrow takes this same branch again.
    if (alternatives.empty()) return;
    activeAlternativeWeatherIndex = RandomHelper::Random(static_cast<int>(alternatives.size()));
    if (engine::SceneObject* w = alternatives[static_cast<size_t>(activeAlternativeWeatherIndex)].get())
      w->SetActive(true);
    isWeatherChanged = true;
    return;
  }
  // The index was drawn on an earlier call and the list may have been replaced since, so its range
  // is checked again. The ordinary weathers are not switched back on here.
  if (activeAlternativeWeatherIndex >= 0 && activeAlternativeWeatherIndex < static_cast<int>(alternatives.size()))
    if (engine::SceneObject* w = alternatives[static_cast<size_t>(activeAlternativeWeatherIndex)].get())
      w->SetActive(false);
  isWeatherChanged = false;
}
