#pragma once
// The rate-us prompt, assigned to RateUsFeature.Settings by the scene from
// assets/RateUsSettings.json. StorePageUrl is a build setting: it is opened, never logged or
// traced.
#include <string>

#include "engine/core/JsonReader.h"

struct RateUsSettings {
  int RateUsStartMinShowLevel = 5;  // won levels from which the prompt may be shown
  std::string StorePageUrl;         // the app's store page, opened after a five-star rating
};

inline void ReadJson(engine::JsonReader& r, RateUsSettings& s) {
  r.Field("RateUsStartMinShowLevel", s.RateUsStartMinShowLevel);
  r.Field("StorePageUrl", s.StorePageUrl);
}
