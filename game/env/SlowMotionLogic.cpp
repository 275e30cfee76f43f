/*
 * Answers head shots and explosions by changing the engine's global time scale. Each event starts
 * a new SlowMotion routine, which lowers the scale, waits and leaves a tween to restore it.
 */
#include "game/env/SlowMotionLogic.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "game/core/EnemyFeature.h"
#include "game/core/EnvFeature.h"
#include "game/core/SlowMotionFeature.h"

void SlowMotionLogic::Awake() {
  engine::Scene* s = scene();
  slowMotionFeature = s->Find<SlowMotionFeature>();
  enemyFeature = s->Find<EnemyFeature>();
  envFeature = s->Find<EnvFeature>();
}

void SlowMotionLogic::OnEnable() {
  if (subscribed_) return;
  subscribed_ = true;
  // The hubs are optional and independent: with one missing, the other still triggers the effect.
  if (enemyFeature) enemyFeature->OnHeadShot.Subscribe(this, [this] { StartSlowMotion(); });
  if (envFeature) envFeature->OnExplode.Subscribe(this, [this] { StartSlowMotion(); });
}

void SlowMotionLogic::StartSlowMotion() {
  StartCoroutine(SlowMotion());
}

engine::Routine SlowMotionLogic::SlowMotion() {
  const SlowMotionFeature* hub = slowMotionFeature.get();
  // Copied by value, so the wait does not depend on the hub; without settings the struct's
  // defaults apply.
  const SlowMotionSettings settings = hub && hub->settings ? *hub->settings : SlowMotionSettings{};
  engine::Time::timeScale = settings.intensivity;
  // With the defaults, 0.3 s at scale 0.35 lasts about 0.86 real seconds.
  co_await engine::WaitForSeconds(settings.slowTimeLenght);  // scaled game time
  // The return to speed is a scaled-time tween too, so it takes a little longer than 0.1 real s.
  engine::Tweens::To<float>([] { return engine::Time::timeScale; }, [](float v) { engine::Time::timeScale = v; }, 1.0f,
                            0.1f);
}
