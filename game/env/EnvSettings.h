#pragma once
// Environment tuning, loaded by key "EnvSettings" (assets/EnvSettings.json) when EnvFeature wakes.
// Layer masks hold one layer bit; templates and materials are asset keys; colours are RGBA 0..1.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/JsonReader.h"

struct EnvSettings {
  uint32_t GroundLayer = 1u << 3;
  uint32_t WaterLayer = 1u << 4;
  uint32_t BarelLayer = 1u << 6;
  uint32_t TornadoLayer = 1u << 7;
  uint32_t SkyLayer = 1u << 8;
  uint32_t MeteorLayer = 1u << 9;
  std::string TornadoPrefab = "Tornado";  // TornadoRefs template
  float DefaultTornadoLiveTime = 5.0f;    // seconds of game time
  float ElementalTornadoLiveTime = 4.0f;  // seconds, from the change of kind
  float BigTornadoLiveTime = 4.0f;        // seconds, from the change of kind
  float ElementalTornadoScale = 1.3f;
  float ElementalTornadoFromEnviromentScale = 1.0f;
  float BigTornadoScale = 2.0f;
  std::string DaySkyBox = "DaySkyBox";  // material
  glm::vec4 DayHideColor{1.0f, 1.0f, 1.0f, 0.0f};
  glm::vec4 DayFogColor{0.72f, 0.85f, 0.95f, 1.0f};
  std::string NightSkyBox = "NightSkyBox";  // material
  glm::vec4 NightHideColor{0.05f, 0.07f, 0.2f, 0.6f};
  glm::vec4 NightFogColor{0.1f, 0.12f, 0.25f, 1.0f};
  std::vector<std::string> MeteorPrefabs;       // MeteorRefs templates, one drawn per meteor
  std::string IceSpikesPrefab = "IceSpikes";    // IceSpikesRefs template
  std::string DragonPrefab = "Dragon";          // DragonRefs template
  std::string HellPortalPrefab = "HellPortal";  // HellPortalRefs template
};

inline void ReadJson(engine::JsonReader& r, EnvSettings& s) {
  r.Field("GroundLayer", s.GroundLayer);
  r.Field("WaterLayer", s.WaterLayer);
  r.Field("BarelLayer", s.BarelLayer);
  r.Field("TornadoLayer", s.TornadoLayer);
  r.Field("SkyLayer", s.SkyLayer);
  r.Field("MeteorLayer", s.MeteorLayer);
  r.Field("TornadoPrefab", s.TornadoPrefab);
  r.Field("DefaultTornadoLiveTime", s.DefaultTornadoLiveTime);
  r.Field("ElementalTornadoLiveTime", s.ElementalTornadoLiveTime);
  r.Field("BigTornadoLiveTime", s.BigTornadoLiveTime);
  r.Field("ElementalTornadoScale", s.ElementalTornadoScale);
  r.Field("ElementalTornadoFromEnviromentScale", s.ElementalTornadoFromEnviromentScale);
  r.Field("BigTornadoScale", s.BigTornadoScale);
  r.Field("DaySkyBox", s.DaySkyBox);
  r.Field("DayHideColor", s.DayHideColor);
  r.Field("DayFogColor", s.DayFogColor);
  r.Field("NightSkyBox", s.NightSkyBox);
  r.Field("NightHideColor", s.NightHideColor);
  r.Field("NightFogColor", s.NightFogColor);
  r.Field("MeteorPrefabs", s.MeteorPrefabs);
  r.Field("IceSpikesPrefab", s.IceSpikesPrefab);
  r.Field("DragonPrefab", s.DragonPrefab);
  r.Field("HellPortalPrefab", s.HellPortalPrefab);
}
