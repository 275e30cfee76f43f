#include "game/core/BowFeature.h"

#include "game/core/AnimatorHash.h"
#include "game/core/SettingsLoad.h"

void BowFeature::Awake() { request_ = engine::Assets::LoadSettingsAsync<BowSettings>("BowSettings"); }

void BowFeature::OnEnable() {
  StartSettingsLoad(*this, loadStarted_, request_, "BowSettings", [this](std::shared_ptr<BowSettings> s) {
    Settings = std::move(s);
    Shoot = AnimatorHash("Shoot");
    Reload = AnimatorHash("Reload");
    Move = AnimatorHash("Move");
  });
}
