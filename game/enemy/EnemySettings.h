#pragma once
// Enemy tuning, loaded by key "EnemySettings" (assets/EnemySettings.json) when EnemyFeature wakes.
// Templates, materials and effects are named by asset key. Layer masks hold one layer bit.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/JsonReader.h"
#include "game/enemy/EnemyPrefabData.h"

struct EnemySettings {
  std::vector<EnemyPrefabData> EnemiePrebabKeys;  // regular enemies, for the magic transformation
  uint32_t EnemyLayer = 1u << 12;                 // main colliders of enemies
  uint32_t RagdollLayer = 1u << 11;               // body parts
  float MoveSpeed = 1.5f;                         // units per second of game time
  float WakeUpDelay = 3.0f;                       // seconds down after a knock-over; minus 0.5 = burn time
  float WakeUpDuration = 1.0f;                    // seconds of the get-up movement
  float ShockDuration = 2.0f;                     // seconds of an electric shock
  std::string FrezeSkin;                          // template: body shown when a frozen enemy shatters
  std::string freezeMaterial;                     // material with the float property "ice_level"
  std::string deadMaterial;
  std::string LethalText;  // EnemyTextRefs templates
  std::string HeadShotText;
  std::string ImmunityText;
  std::vector<std::string> HolyEffects;  // [0] raise-up, [1] beam
  std::vector<std::string> EnemiesAlternativePrefabKeys;
  std::vector<std::string> ItemsEnemiesChangeToKeys;
};

inline void ReadJson(engine::JsonReader& r, EnemySettings& s) {
  r.Field("EnemiePrebabKeys", s.EnemiePrebabKeys);
  r.Field("EnemyLayer", s.EnemyLayer);
  r.Field("RagdollLayer", s.RagdollLayer);
  r.Field("MoveSpeed", s.MoveSpeed);
  r.Field("WakeUpDelay", s.WakeUpDelay);
  r.Field("WakeUpDuration", s.WakeUpDuration);
  r.Field("ShockDuration", s.ShockDuration);
  r.Field("FrezeSkin", s.FrezeSkin);
  r.Field("freezeMaterial", s.freezeMaterial);
  r.Field("deadMaterial", s.deadMaterial);
  r.Field("LethalText", s.LethalText);
  r.Field("HeadShotText", s.HeadShotText);
  r.Field("ImmunityText", s.ImmunityText);
  r.Field("HolyEffects", s.HolyEffects);
  r.Field("EnemiesAlternativePrefabKeys", s.EnemiesAlternativePrefabKeys);
  r.Field("ItemsEnemiesChangeToKeys", s.ItemsEnemiesChangeToKeys);
}
