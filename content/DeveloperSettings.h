#pragma once
// Developer aids of a development build, switchable in assets/DeveloperSettings.json (or by a
// scenario's "settings" overrides): the level-jump panel and the frame-rate label.
#include "engine/core/JsonReader.h"

namespace content {

struct DeveloperSettings {
  bool cheatPanel = true;  // the two level-jump buttons
  bool fpsDisplay = true;  // the frame-rate label
};

inline void ReadJson(engine::JsonReader& r, DeveloperSettings& s) {
  r.Field("cheatPanel", s.cheatPanel);
  r.Field("fpsDisplay", s.fpsDisplay);
}

}  // namespace content
