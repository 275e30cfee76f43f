#pragma once
// The rate-us prompt, assigned to RateUsFeature.Settings by the scene from
// assets/RateUsSettings.json.
#include "engine/core/JsonReader.h"

struct RateUsSettings {
  int RateUsStartMinShowLevel = 5;  // won levels from which the prompt may be shown
};

inline void ReadJson(engine::JsonReader& r, RateUsSettings& s) {
  r.Field("RateUsStartMinShowLevel", s.RateUsStartMinShowLevel);
}
