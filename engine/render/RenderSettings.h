#pragma once
// Scene-wide look: the sky, fog and ambient light. Statics, like the rest of the frame state;
// the day/night logic swaps the sky material and the fog colour.
#include <functional>

#include <glm/glm.hpp>

#include "engine/render/Material.h"

namespace engine {

enum class FogMode { Linear, Exponential };

struct RenderSettings {
  // The sky: a material with "_TopColor", "_HorizonColor", "_BottomColor" (and optionally
  // "_SunColor", alpha = sun glow strength). Without one, the colours below are used.
  static inline MaterialPtr skybox;
  static inline glm::vec4 skyTopColor{0.36f, 0.62f, 0.95f, 1.0f};
  static inline glm::vec4 skyHorizonColor{0.80f, 0.90f, 1.0f, 1.0f};
  static inline glm::vec4 skyBottomColor{0.72f, 0.84f, 0.95f, 1.0f};

  static inline bool fog = true;
  static inline glm::vec4 fogColor{0.80f, 0.89f, 0.98f, 1.0f};
  static inline FogMode fogMode = FogMode::Linear;
  static inline float fogDensity = 0.01f;        // exponential mode, per metre
  static inline float fogStartDistance = 30.0f;  // linear mode, metres from the camera
  static inline float fogEndDistance = 140.0f;

  // Hemisphere ambient: what faces pointing up and down receive besides the sun.
  static inline glm::vec3 ambientSkyColor{0.55f, 0.60f, 0.70f};
  static inline glm::vec3 ambientGroundColor{0.38f, 0.34f, 0.30f};

  // Blob shadows fall on the ground found below an object: the probe (the app wires it to a
  // physics ray cast) returns the ground height under a point, or false to use shadowGroundY.
  static inline float shadowGroundY = 0.0f;
  static inline float shadowStrength = 0.45f;  // darkness at the centre, 0..1
  static inline std::function<bool(const glm::vec3& from, float& groundY)> groundProbe;

  // The sky colours now in effect (from the sky material when one is set).
  static glm::vec4 TopColor();
  static glm::vec4 HorizonColor();
  static glm::vec4 BottomColor();
  static void Reset();  // back to the defaults above
};

}  // namespace engine
