#pragma once
// Slow motion, assigned to SlowMotionFeature.settings by the scene from
// assets/SlowMotionSettings.json.
#include "engine/core/JsonReader.h"

struct SlowMotionSettings {
  float intensivity = 0.35f;    // time scale while slowed (1 = normal speed)
  float slowTimeLenght = 0.3f;  // seconds of scaled time; real length is slowTimeLenght / intensivity
};

inline void ReadJson(engine::JsonReader& r, SlowMotionSettings& s) {
  r.Field("intensivity", s.intensivity);
  r.Field("slowTimeLenght", s.slowTimeLenght);
}
