#pragma once
// Keeps a tutorial aim mark over its world point while the mark is shown: each frame the mark
// moves to the screen point whose tap sends the arrow from the bow straight through that point
// (the tap's ray leaves the camera, the arrow leaves the bow, so the mark sits where the ray
// from the eye runs parallel to the line from the bow to the point; the bow's aim corrector is
// taken off). So a mark lies over its target whatever the window's shape and however the player
// has turned.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class BowFeature;
class ArrowFeature;

namespace content::ui {

class AimAnchor : public engine::Component {
  ENGINE_COMPONENT(AimAnchor)
 public:
  glm::vec3 point{0.0f};  // world point, metres

  // The screen point (pixels, origin bottom left) a tap must hit to shoot through point; false
  // when it is behind the camera or there is no camera.
  static bool TapPointFor(const glm::vec3& point, const BowFeature* bow, const ArrowFeature* arrows, glm::vec2& out);

  void Place();

 protected:
  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;

 private:
  engine::Ref<BowFeature> bowFeature;
  engine::Ref<ArrowFeature> arrowFeature;
};

}  // namespace content::ui
