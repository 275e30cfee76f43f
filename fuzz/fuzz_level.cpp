// A level file as the game and the level tool read it: the validator's report (the game refuses a
// level with errors) and the reading itself. Neither may throw or crash, and a level that passes
// must hold only finite numbers within the frame limits, so that building it is safe.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "content/scenery/KnownTemplates.h"
#include "engine/spline/Spline.h"
#include "fuzz/FuzzSupport.h"
#include "game/level/LevelJsonObject.h"
#include "game/level/LevelValidator.h"

namespace {

bool Finite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  static const LevelValidator validator([](const std::string& key) { return content::RoleOfLevelTemplate(key); });
  static const LevelValidator::Limits limits;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const LevelReport report = validator.ValidateText(text, "Levels/fuzz");
  (void)report.ToText();
  auto level = LevelJsonObject::FromText(text, "Levels/fuzz");
  if (!level || !report.ok()) return 0;

  FUZZ_CHECK(level->EnemiesCamps.size() <= static_cast<size_t>(limits.maxEnemyCamps));
  FUZZ_CHECK(level->EnvPrefabs.size() <= static_cast<size_t>(limits.maxEnvPrefabs));
  FUZZ_CHECK(report.enemies <= limits.maxEnemies);
  engine::Spline path;
  for (const PathPoint& p : level->PathPoints) {
    FUZZ_CHECK(Finite(p.GetPosition()));
    path.AddPoint(p.ToSplinePoint());
  }
  FUZZ_CHECK(std::isfinite(path.length()));
  for (const Camp& camp : level->EnemiesCamps) {
    FUZZ_CHECK(Finite(camp.GetPosition()));
    for (const LevelEnvPrefab& p : camp.Prefabs) {
      FUZZ_CHECK(Finite(p.LocalPosition.GetPosition()) && Finite(p.LocalScale.GetScale()));
    }
  }
  // What the editor would write back reads again.
  FUZZ_CHECK(LevelJsonObject::FromText(level->ToText(), "Levels/fuzz-again").has_value());
  return 0;
}
