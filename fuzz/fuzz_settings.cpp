// A settings asset as the asset catalog reads it: one text, read as every settings record the
// game loads by key. Reading
// must never throw or crash; a wrong field is an error line and the record keeps its default.
#include <cstddef>
#include <cstdint>
#include <string>

#include "content/DeveloperSettings.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/JsonReader.h"
#include "fuzz/FuzzSupport.h"
#include "game/enemy/EnemySettings.h"
#include "game/env/EnvSettings.h"
#include "game/env/SlowMotionSettings.h"
#include "game/feedback/AudioSettings.h"
#include "game/level/LevelCollection.h"
#include "game/level/LevelSettings.h"
#include "game/level/PlayerSettings.h"
#include "game/services/RateUsSettings.h"
#include "game/tutorial/TutorialSettings.h"
#include "game/weapon/ArrowSettings.h"
#include "game/weapon/BowSettings.h"

namespace {

template <class T>
void Read(const nlohmann::json& json) {
  T record;
  engine::JsonReader::ReadRecord(json, "fuzz.json", record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto json = engine::JsonReader::ParseText(text, "fuzz.json");
  if (!json) return 0;
  Read<EnemySettings>(*json);
  Read<EnvSettings>(*json);
  Read<SlowMotionSettings>(*json);
  Read<LevelCollection>(*json);
  Read<LevelSettings>(*json);
  Read<PlayerSettings>(*json);
  Read<RateUsSettings>(*json);
  Read<TutorialSettings>(*json);
  Read<ArrowSettings>(*json);
  Read<BowSettings>(*json);
  Read<content::DeveloperSettings>(*json);
  // Sounds and music: the recipes are read and their clips sized, not rendered.
  AudioSettings audio;
  engine::JsonReader::ReadRecord(*json, "fuzz.json", audio);
  for (const SoundSettings& s : audio.sounds)
    if (s.clip) (void)s.clip->frames();
  return 0;
}
