#pragma once
// Bow tuning, loaded by key "BowSettings" (assets/BowSettings.json) when BowFeature wakes.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/JsonReader.h"

struct BowSettings {
  std::vector<std::string> BowList;    // BowRefs templates, one per selectable EnumBowType
  float ReloadTime = 0.6f;             // seconds of game time; switching the arrow kind takes 2/3 of it
  glm::vec2 AimCorrector{0.0f, 0.0f};  // screen pixels added to every tap before aiming
};

inline void ReadJson(engine::JsonReader& r, BowSettings& s) {
  r.Field("BowList", s.BowList);
  r.Field("ReloadTime", s.ReloadTime);
  r.Field("AimCorrector", s.AimCorrector);
}
