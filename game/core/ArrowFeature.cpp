/*
 * Starts the arrow settings request on wake and hands it over on enable.
 */
#include "game/core/ArrowFeature.h"

#include "game/core/SettingsLoad.h"

void ArrowFeature::Awake() {
  request_ = engine::Assets::LoadSettingsAsync<ArrowSettings>("ArrowSettings");
}

void ArrowFeature::OnEnable() {
  StartSettingsLoad(*this, loadStarted_, request_, "ArrowSettings", [this](std::shared_ptr<ArrowSettings> s) {
    Settings = std::move(s);
    // Settings is stored first so that handlers can read it.
    if (OnArrowSettingsLoaded.HasHandlers()) OnArrowSettingsLoaded.Raise();
  });
}
