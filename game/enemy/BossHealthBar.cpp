#include "game/enemy/BossHealthBar.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

void BossHealthBar::SetFillAmount(float f) {
  fillAmount_ = std::clamp(f, 0.0f, 1.0f);
  engine::SpriteRenderer* sprite = fill.get();
  if (!sprite) return;
  // Anchored at the left end: the sprite is centred on its object, so the object moves by half
  // of what the fill loses.
  const float w = width * fillAmount_;
  sprite->size.x = w;
  glm::vec3 p = sprite->transform().localPosition();
  p.x = -0.5f * width + 0.5f * w;
  sprite->transform().SetLocalPosition(p);
  sprite->gameObject()->SetActive(fillAmount_ > 0.0f);
}

engine::TweenRef BossHealthBar::DoFillAmount(float end, float duration) {
  engine::Ref<BossHealthBar> self(this);
  return engine::Tweens::To<float>([self] { return self ? self->fillAmount_ : 0.0f; },
                                   [self](float v) {
                                     if (BossHealthBar* b = self.get()) b->SetFillAmount(v);
                                   },
                                   end, duration)
      .SetTarget(this);
}

void BossHealthBar::Start() {
  SetFillAmount(fillAmount_);
}

void BossHealthBar::LateUpdate() {
  // Parallel to the screen, whatever the boss's own turn: the sprites face -Z, toward a camera
  // that looks along the bar's +Z.
  if (engine::Camera* camera = engine::Camera::main()) transform().SetRotation(camera->transform().rotation());
}
