#pragma once
// The attribution SDK's build settings, given to TrackionObject by the scene from
// assets/TrackionSettings.json. The developer key and the app id are handed to the SDK and
// nowhere else: never logged, traced or written to a file.
#include <string>

#include "engine/core/JsonReader.h"

struct TrackionSettings {
  std::string devKey;    // the attribution SDK's developer key
  std::string appID;     // the app's store identifier for the SDK
  std::string UWPAppID;  // not used
  bool isDebug = false;
  bool getConversionData = true;
};

inline void ReadJson(engine::JsonReader& r, TrackionSettings& s) {
  r.Field("devKey", s.devKey);
  r.Field("appID", s.appID);
  r.Field("UWPAppID", s.UWPAppID);
  r.Field("isDebug", s.isDebug);
  r.Field("getConversionData", s.getConversionData);
}
