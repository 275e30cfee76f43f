#pragma once
// One regular enemy template by asset key, with the element of that template.
#include <string>

#include "engine/core/JsonReader.h"
#include "game/enemy/EnumEnemyType.h"

struct EnemyPrefabData {
  std::string Key;
  EnumEnemyType EnemyType = EnumEnemyType::Default;
};

inline void ReadJson(engine::JsonReader& r, EnemyPrefabData& d) {
  r.Field("Key", d.Key);
  r.Field("EnemyType", d.EnemyType);
}
