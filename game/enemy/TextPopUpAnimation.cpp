/*
 * Starts two tweens on its own transform, a growth and then a rise, and signals completion through
 * complete_ and OnComplete.
 */
#include "game/enemy/TextPopUpAnimation.h"

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Tween.h"

void TextPopUpAnimation::Start() {
  engine::Transform& t = transform();
  // The full size must be read before the shrink to a fifth, since it is the growth's target.
  const glm::vec3 size = t.localScale();
  const glm::vec3 top = t.localPosition() + glm::vec3(0.0f, rise, 0.0f);
  t.SetLocalScale(size * 0.2f);
  engine::Tweens::Scale(t, size, growDuration).SetEase(engine::Ease::OutBack);
  engine::Ref<TextPopUpAnimation> self(this);
  // The delay equals the growth time, so the rise begins as the growth ends.
  engine::Tweens::LocalMove(t, top, riseDuration).SetDelay(growDuration).OnComplete([self] {
    TextPopUpAnimation* a = self.get();
    if (!a || a->complete_) return;
    a->complete_ = true;
    if (a->OnComplete.HasHandlers()) a->OnComplete.Raise();
  });
}
