/*
 * Requests the enemy settings on wake; the callback passed on enable stores them and computes two
 * animator ids.
 */
#include "game/core/EnemyFeature.h"

#include "engine/anim/Animator.h"
#include "game/core/SettingsLoad.h"

void EnemyFeature::Awake() {
  request_ = engine::Assets::LoadSettingsAsync<EnemySettings>("EnemySettings");
}

void EnemyFeature::OnEnable() {
  StartSettingsLoad(*this, loadStarted_, request_, "EnemySettings", [this](std::shared_ptr<EnemySettings> s) {
    Settings = std::move(s);
    // The animator parameter is named isWalk, unlike the field.
    Move = engine::Animator::StringToHash("isWalk");
    Attack = engine::Animator::StringToHash("Attack");
  });
}
