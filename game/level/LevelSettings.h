#pragma once
// Settings asset "LevelSettings": money paid per level and per extra-money ad (coins).
#include "engine/core/JsonReader.h"

struct LevelSettings {
  int MoneyPerReward = 300;        // one watched extra-money ad in the shop
  int MoneyPerDefaultLevel = 100;  // completing a level without a boss
  int MoneyPerBossLevel = 250;     // completing a level with a boss
};

inline void ReadJson(engine::JsonReader& r, LevelSettings& s) {
  r.Field("MoneyPerReward", s.MoneyPerReward);
  r.Field("MoneyPerDefaultLevel", s.MoneyPerDefaultLevel);
  r.Field("MoneyPerBossLevel", s.MoneyPerBossLevel);
}
