/*
 * Requests the bow settings on wake; the callback passed on enable stores them and fills the
 * animator ids.
 */
#include "game/core/BowFeature.h"

#include "engine/anim/Animator.h"
#include "game/core/SettingsLoad.h"

void BowFeature::Awake() {
  request_ = engine::Assets::LoadSettingsAsync<BowSettings>("BowSettings");
}

void BowFeature::OnEnable() {
  StartSettingsLoad(*this, loadStarted_, request_, "BowSettings", [this](std::shared_ptr<BowSettings> s) {
    Settings = std::move(s);
    // Until this callback runs, the three ids are 0.
    Shoot = engine::Animator::StringToHash("Shoot");
    Reload = engine::Animator::StringToHash("Reload");
    Move = engine::Animator::StringToHash("Move");
  });
}
