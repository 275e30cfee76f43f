#pragma once
// The player's walk, assigned to PlayerFeature.playerSettings by the scene from
// assets/PlayerSettings.json.
#include "engine/core/JsonReader.h"

struct PlayerSettings {
  float MoveSpeed = 4.0f;       // world units per second of game time along the path
  float startMoveDelay = 0.5f;  // seconds of game time between the order to walk and the first step
};

inline void ReadJson(engine::JsonReader& r, PlayerSettings& s) {
  r.Field("MoveSpeed", s.MoveSpeed);
  r.Field("startMoveDelay", s.startMoveDelay);
}
