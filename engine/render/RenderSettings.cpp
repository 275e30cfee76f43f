/*
 * Looks up a sky colour anew on each call, first in the sky material's own property and then in a
 * fallback, so a swapped material shows at the next read.
 */
#include "engine/render/RenderSettings.h"

namespace engine {

// A material without "_TopColor" still gives its plain colour here; the other two getters go
// straight to the statics.
glm::vec4 RenderSettings::TopColor() {
  return skybox && skybox->HasProperty("_TopColor") ? skybox->GetColor("_TopColor")
                                                    : (skybox ? skybox->color : skyTopColor);
}
glm::vec4 RenderSettings::HorizonColor() {
  return skybox && skybox->HasProperty("_HorizonColor") ? skybox->GetColor("_HorizonColor") : skyHorizonColor;
}
glm::vec4 RenderSettings::BottomColor() {
  return skybox && skybox->HasProperty("_BottomColor") ? skybox->GetColor("_BottomColor") : skyBottomColor;
}

// Repeats the header's initialisers, so change both together.
void RenderSettings::Reset() {
  skybox.reset();
  skyTopColor = {0.36f, 0.62f, 0.95f, 1.0f};
  skyHorizonColor = {0.80f, 0.90f, 1.0f, 1.0f};
  skyBottomColor = {0.72f, 0.84f, 0.95f, 1.0f};
  fog = true;
  fogColor = {0.80f, 0.89f, 0.98f, 1.0f};
  fogMode = FogMode::Linear;
  fogDensity = 0.01f;
  fogStartDistance = 30.0f;
  fogEndDistance = 140.0f;
  ambientSkyColor = {0.55f, 0.60f, 0.70f};
  ambientGroundColor = {0.38f, 0.34f, 0.30f};
  shadowGroundY = 0.0f;
  shadowStrength = 0.45f;
  groundProbe = nullptr;
}

}  // namespace engine
