/*
 * Moves its own transform to the screen spot a tap must hit for the arrow to pass through a world
 * point. Place runs on enabling and again in each LateUpdate, using the loaded arrow as the start
 * of the shot, else the bow, else the camera.
 */
#include "content/ui/AimAnchor.h"

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "game/core/ArrowFeature.h"
#include "game/core/BowFeature.h"
#include "game/weapon/ArrowRefs.h"
#include "game/weapon/BowSettings.h"

namespace content::ui {

void AimAnchor::Awake() {
  bowFeature = scene()->Find<BowFeature>();
  arrowFeature = scene()->Find<ArrowFeature>();
}

void AimAnchor::OnEnable() {
  Place();
}

void AimAnchor::LateUpdate() {
  Place();
}

bool AimAnchor::TapPointFor(const glm::vec3& point, const BowFeature* bow, const ArrowFeature* arrows, glm::vec2& out) {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return false;
  const glm::vec3 eye = camera->transform().position();
  glm::vec3 from = eye;
  if (arrows && arrows->loadedArrow)
    from = arrows->loadedArrow->transform().position();
  else if (bow && bow->bowTransform)
    from = bow->bowTransform->position();
  glm::vec3 dir = point - from;
  // A point on top of the shot's start gives no direction to normalize.
  if (glm::length(dir) < 1e-4f) return false;
  dir = glm::normalize(dir);
  // Every distance along this ray lands on the same pixel; half the far plane is just a convenient
  // one.
  const glm::vec3 screen = camera->WorldToScreenPoint(eye + dir * camera->farClipPlane * 0.5f);
  if (screen.z <= 0.0f) return false;
  const glm::vec2 corrector = bow && bow->Settings ? bow->Settings->AimCorrector : glm::vec2(0.0f);
  out = glm::vec2(screen) - corrector;
  return true;
}

void AimAnchor::Place() {
  glm::vec2 tap;
  // Without a valid spot the mark stays where it was.
  if (!TapPointFor(point, bowFeature.get(), arrowFeature.get(), tap)) return;
  const glm::vec3 p = transform().position();
  transform().SetPosition({tap.x, tap.y, p.z});
}

}  // namespace content::ui
