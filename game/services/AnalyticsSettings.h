#pragma once
// How the analytics are sent, assigned to AnalyticsFeature by the scene from
// assets/AnalyticsSettings.json.
#include "engine/core/JsonReader.h"

struct AnalyticsSettings {
  bool SendInPackages = true;  // queue events and send them at level events, pause, resume and quit
};

inline void ReadJson(engine::JsonReader& r, AnalyticsSettings& s) {
  r.Field("SendInPackages", s.SendInPackages);
}
