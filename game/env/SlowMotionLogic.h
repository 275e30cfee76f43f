#pragma once
// Slows the whole game for a moment after a head shot or an explosion (a barrel, a meteor): the
// global time scale drops to SlowMotionSettings.intensivity at once, stays there for
// slowTimeLenght seconds of scaled time (slowTimeLenght / intensivity real seconds), then returns
// to 1 in a 0.1 s tween (scaled time). Every trigger starts its own routine; the first one to end
// its wait brings the game back to speed. The routines outlive level changes.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

class SlowMotionFeature;
class EnemyFeature;
class EnvFeature;

class SlowMotionLogic : public engine::Component {
  ENGINE_COMPONENT(SlowMotionLogic)
 public:
  engine::Routine SlowMotion();

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  void StartSlowMotion();

  engine::Ref<SlowMotionFeature> slowMotionFeature;
  engine::Ref<EnemyFeature> enemyFeature;
  engine::Ref<EnvFeature> envFeature;
  bool subscribed_ = false;
};
