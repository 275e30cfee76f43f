/*
 * Keeps enabled lights in a shared render list, whose front entry serves as the main light, and
 * reads the direction from the transform's forward axis.
 */
#include "engine/render/Light.h"

#include "engine/core/Transform.h"
#include "engine/render/RenderList.h"

namespace engine {

glm::vec3 Light::direction() const {
  return transform().forward();
}

Light* Light::main() {
  auto& all = RenderList<Light>::all();
  return all.empty() ? nullptr : all.front();
}

void Light::OnEnable() {
  RenderList<Light>::Add(this);
}
void Light::OnDisable() {
  RenderList<Light>::Remove(this);
}
Light::~Light() {
  RenderList<Light>::Remove(this);
}

}  // namespace engine
