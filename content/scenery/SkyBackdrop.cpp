/*
 * Pushes the sprite away from the eye, using one factor for both distance and size; without a
 * sprite or main camera it leaves everything as it was.
 */
#include "content/scenery/SkyBackdrop.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

namespace content {

void SkyBackdrop::LateUpdate() {
  engine::SpriteRenderer* s = sprite.get();
  engine::Camera* camera = engine::Camera::main();
  if (!s || !camera) return;
  const float scale = transform().lossyScale().x;
  const glm::vec3 eye = camera->transform().position();
  const glm::vec3 toHere = transform().position() - eye;
  const float length = glm::length(toHere);
  // Length is a divisor below, so an object at the eye is hidden too.
  const bool shown = scale > 1e-3f && length > 1e-3f;
  if (s->enabled() != shown) s->SetEnabled(shown);
  if (!shown) return;
  engine::Transform& t = s->transform();
  t.SetPosition(eye + toHere * (distance / length));
  // From 50 m away the factor is 200 / 50 = 4.
  t.SetLocalScale(glm::vec3(distance / length));
}

}  // namespace content
