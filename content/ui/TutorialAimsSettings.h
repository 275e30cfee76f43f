#pragma once
// Where the tutorial's aim marks go, from assets/TutorialAims.json: per step (first ... eighth,
// the order of TutorialFeature's aim arrays), the world points its marks lie over, in the order
// the step shows them. The points are those of the shipped level played at the step's
// completed-level count (level coordinates: metres, the level's root at the origin).
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/JsonReader.h"

struct TutorialAimPoint {
  glm::vec3 point{0.0f, 1.0f, 15.0f};
};

struct TutorialStepAims {
  std::vector<TutorialAimPoint> aims;
};

struct TutorialAimsSettings {
  std::vector<TutorialStepAims> steps;
};

inline void ReadJson(engine::JsonReader& r, TutorialAimPoint& s) {
  r.Field("point", s.point);
}
inline void ReadJson(engine::JsonReader& r, TutorialStepAims& s) {
  r.Field("aims", s.aims);
}
inline void ReadJson(engine::JsonReader& r, TutorialAimsSettings& s) {
  r.Field("steps", s.steps);
}
