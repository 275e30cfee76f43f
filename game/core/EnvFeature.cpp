/*
 * Requests the environment settings on wake; the callback passed on enable stores and announces
 * them.
 */
#include "game/core/EnvFeature.h"

#include "game/core/SettingsLoad.h"

void EnvFeature::Awake() {
  request_ = engine::Assets::LoadSettingsAsync<EnvSettings>("EnvSettings");
}

void EnvFeature::OnEnable() {
  StartSettingsLoad(*this, loadStarted_, request_, "EnvSettings", [this](std::shared_ptr<EnvSettings> s) {
    Settings = std::move(s);
    // Raised last so that handlers find Settings filled.
    if (OnEnvSettingsLoaded.HasHandlers()) OnEnvSettingsLoaded.Raise();
  });
}
