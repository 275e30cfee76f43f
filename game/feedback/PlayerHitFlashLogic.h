#pragma once
// The caught player's blow (EnemyFeature.OnPlayerHit): the screen flashes red and the camera
// shakes for a moment. The flash is UIFeature.AttackFlash, a full-screen image over the play
// screen that catches no taps.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class EnemyFeature;
class UIFeature;

class PlayerHitFlashLogic : public engine::Component {
  ENGINE_COMPONENT(PlayerHitFlashLogic)
 public:
  static constexpr float kFlashAlpha = 0.55f;
  static constexpr float kFlashInSeconds = 0.06f;
  static constexpr float kFlashOutSeconds = 0.5f;
  static constexpr float kShakeSeconds = 0.35f;
  static constexpr float kShakeStrength = 0.12f;  // metres, across the view
  static constexpr int kShakeVibrato = 30;

  void Flash();

 protected:
  void Awake() override;

 private:
  engine::Ref<EnemyFeature> enemyFeature;
  engine::Ref<UIFeature> uiFeature;
};
