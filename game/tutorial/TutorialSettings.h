#pragma once
// Tutorial points, assigned to TutorialFeature.settings by the scene from
// assets/TutorialSettings.json. Entry k is the completed-level count at which the step of slot k
// runs; eight slots are used.
#include <vector>

#include "engine/core/JsonReader.h"

struct TutorialSettings {
  std::vector<int> tutorialLevels{0, 3, 4, 5, 6, 9, 12, 15};
};

inline void ReadJson(engine::JsonReader& r, TutorialSettings& s) {
  r.Field("tutorialLevels", s.tutorialLevels);
}
