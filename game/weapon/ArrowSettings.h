#pragma once
// Arrow tuning, loaded by key "ArrowSettings" (assets/ArrowSettings.json) when ArrowFeature wakes.
// Templates and sprites are asset keys; ArrowLayer holds one layer bit.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/JsonReader.h"
#include "game/weapon/EnumArrowType.h"
#include "game/weapon/SkillData.h"

struct ArrowSettings {
  float MoveSpeed = 40.0f;  // world units per second of game time
  uint32_t ArrowLayer = 1u << 10;
  std::vector<std::string> ArrowsPrefabs;         // regular kinds, in unlock order
  std::vector<std::string> RewardedArrowPrefabs;  // reward kinds
  std::vector<EnumArrowType> RewardedArrowTypes;  // kinds loaded from RewardedArrowPrefabs
  std::string NatureArrowIcon;                    // sprite of the unlock bar once all are open
  std::vector<int> ArrowsOpenLevels;              // completed-level counts at which kinds open
  std::vector<int> SkillUpgradeShowLevels;        // completed-level counts of skill offers
  std::vector<SkillData> SkillsData;
};

inline void ReadJson(engine::JsonReader& r, ArrowSettings& s) {
  r.Field("MoveSpeed", s.MoveSpeed);
  r.Field("ArrowLayer", s.ArrowLayer);
  r.Field("ArrowsPrefabs", s.ArrowsPrefabs);
  r.Field("RewardedArrowPrefabs", s.RewardedArrowPrefabs);
  r.Field("RewardedArrowTypes", s.RewardedArrowTypes);
  r.Field("NatureArrowIcon", s.NatureArrowIcon);
  r.Field("ArrowsOpenLevels", s.ArrowsOpenLevels);
  r.Field("SkillUpgradeShowLevels", s.SkillUpgradeShowLevels);
  r.Field("SkillsData", s.SkillsData);
}
