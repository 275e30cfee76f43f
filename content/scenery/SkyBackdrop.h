#pragma once
// Shows a sprite as a backdrop of the sky: each frame the sprite (a child of this object) is put
// on the line from the eye through this object, far behind the level, and scaled so that it
// looks as large as it would here. It so hides only the sky, never the scenery between the eye
// and this object. Hidden while this object's scale is nought.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SpriteRenderer;
}

namespace content {

class SkyBackdrop : public engine::Component {
  ENGINE_COMPONENT(SkyBackdrop)
 public:
  engine::Ref<engine::SpriteRenderer> sprite;
  float distance = 200.0f;  // metres from the eye; within the camera's far plane

 protected:
  void LateUpdate() override;
};

}  // namespace content
