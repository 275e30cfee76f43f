/*
 * Answers a hit on the player with a trace record, a flash of a full-screen image and a camera
 * shake. Waking subscribes Flash to the enemy component's hit channel. The three effects are
 * independent: the trace is emitted even when there is no image or camera.
 */
#include "game/feedback/PlayerHitFlashLogic.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/Trace.h"
#include "engine/core/Tween.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIImage.h"
#include "game/core/EnemyFeature.h"
#include "game/core/UIFeature.h"

void PlayerHitFlashLogic::Awake() {
  engine::Scene* s = scene();
  enemyFeature = s->Find<EnemyFeature>();
  uiFeature = s->Find<UIFeature>();
  if (enemyFeature) enemyFeature->OnPlayerHit.Subscribe(this, [this] { Flash(); });
}

void PlayerHitFlashLogic::Flash() {
  // Rounded to the hundredth, so the trace reads 0.55 and not the float's widening.
  auto hundredths = [](float v) { return std::round(static_cast<double>(v) * 100.0) / 100.0; };
  engine::Trace::Emit(
      "attack",
      engine::OrderedJson{{"event", "hit"}, {"flash", hundredths(kFlashAlpha)}, {"shake", hundredths(kShakeSeconds)}});
  if (engine::UIImage* flash = uiFeature ? uiFeature->AttackFlash.get() : nullptr) {
    // A second hit can arrive during a flash; the old fade is dropped so that it does not work
    // against the new one starting from zero alpha.
    engine::Tweens::Kill(flash);
    flash->gameObject()->SetActive(true);
    flash->SetAlpha(0.0f);
    // The completion callbacks run after Flash has returned, so they hold a Ref and test it before
    // touching the image.
    engine::Ref<engine::UIImage> ref(flash);
    flash->DoFade(kFlashAlpha, kFlashInSeconds).OnComplete([ref] {
      if (engine::UIImage* f = ref.get()) {
        f->DoFade(0.0f, kFlashOutSeconds).OnComplete([ref] {
          if (engine::UIImage* g = ref.get()) g->gameObject()->SetActive(false);
        });
      }
    });
  }
  if (engine::Camera* camera = engine::Camera::main()) {
    engine::Transform& t = camera->transform();
    engine::Tweens::ShakePosition(t, kShakeSeconds, glm::vec3(kShakeStrength, kShakeStrength, 0.0f), kShakeVibrato);
  }
}
