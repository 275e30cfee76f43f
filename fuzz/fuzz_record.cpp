// The saved record as the game reads it at start-up: the bytes are the string stored under
// "StoredData". The load must never throw or crash; whatever it keeps must be within what the
// game can reach; the record arithmetic must stay in range from there; and what the game then
// saves must read back as the same record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Scene.h"
#include "engine/platform/Prefs.h"
#include "fuzz/FuzzSupport.h"
#include "game/core/SaveAndLoadDataFeature.h"

namespace {

struct Fixture {
  engine::Scene scene;
  SaveAndLoadDataFeature* save = nullptr;
  Fixture() {
    fuzz::Quiet();
    engine::Prefs::Close();  // an in-memory store
    save = scene.CreateObject("Save")->AddComponent<SaveAndLoadDataFeature>();
  }
};

void CheckRanges(const StoredData& d) {
  FUZZ_CHECK(d.completeLevelsCount >= 0 && d.completeLevelsCount <= StoredData::kMaxLevels);
  FUZZ_CHECK(d.earnerdMoneyCount >= 0 && d.earnerdMoneyCount <= StoredData::kMaxMoney);
  FUZZ_CHECK(d.dirtyStartLevel >= 0 && d.dirtyStartLevel <= StoredData::kMaxCount);
  FUZZ_CHECK(d.levelProgress >= 0 && d.levelProgress <= 100);
  FUZZ_CHECK(d.timeOnLevel >= 0 && d.ContinueCount >= 0 && d.RateUsShowCount >= 0 && d.WatchedRewardAdCount >= 0);
  FUZZ_CHECK(d.LastRateUsShowTime >= 0 && d.LastRateUsShowTime <= StoredData::kMaxClockTicks);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture f;
  SaveAndLoadDataFeature& save = *f.save;
  engine::Prefs::DeleteAll();
  engine::Prefs::SetString(SaveAndLoadDataFeature::kStorageKey, std::string(reinterpret_cast<const char*>(data), size));
  save.data = StoredData{};
  save.dataLoaded = false;
  save.TryLoadData();
  CheckRanges(save.data);

  // The game's own changes, pushed to the ends.
  StoredData pushed = save.data;
  pushed.AddCompletedLevels(1);
  pushed.AddMoney(2147483647LL);
  pushed.AddMoney(-4294967296LL);
  FUZZ_CHECK(pushed.LevelNumber() >= 1);
  CheckRanges(pushed);

  save.TrySaveData();
  const nlohmann::ordered_json written = save.data.ToJson();
  save.data = StoredData{};
  save.TryLoadData();
  FUZZ_CHECK(save.dataLoaded);
  FUZZ_CHECK(save.data.ToJson() == written);
  return 0;
}
