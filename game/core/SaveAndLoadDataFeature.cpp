/*
 * Moves the player record between the preference store and data. On wake the stored text is
 * parsed, read into a separate record and moved into data as a whole; a pause or quit event leads
 * back out through TrySaveData. Text that cannot be used as it stands is first set aside by
 * KeepCopy, because the next save writes over the main key.
 */
#include "game/core/SaveAndLoadDataFeature.h"

#include <vector>

#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"

void SaveAndLoadDataFeature::Awake() {
  TryLoadData();
  engine::Platform::OnApplicationPause.Subscribe(this, [this](bool paused) { OnPause(paused); });
  engine::Platform::OnApplicationQuit.Subscribe(this, [this] { TrySaveData(); });
}

void SaveAndLoadDataFeature::OnPause(bool paused) {
  // Only going to the background on a phone; a desktop pause or a return writes nothing.
  if (paused && engine::Platform::IsPhone()) TrySaveData();
}

// Tries key, key.2, key.3 and so on until a name is free or already holds the same text, so
// meeting the same bad record at every start adds no further copies.
std::string SaveAndLoadDataFeature::KeepCopy(const std::string& key, const std::string& text) {
  std::string target = key;
  for (int n = 2; engine::Prefs::HasKey(target); ++n) {
    if (engine::Prefs::GetString(target) == text) return target;  // already kept
    target = key + "." + std::to_string(n);
  }
  engine::Prefs::SetString(target, text);
  return target;
}

void SaveAndLoadDataFeature::TryLoadData() {
  // With loading switched off or nothing stored, control drops to the end: data keeps its defaults
  // and the load still counts as finished.
  if (loadingEnabled && engine::Prefs::HasKey(kStorageKey)) {
    const std::string text = engine::Prefs::GetString(kStorageKey);
    std::string problem;
    engine::JsonError error;
    auto parsed = engine::JsonInput::Parse(text, kStorageKey, nullptr, kRecordLimits, &error);
    if (!parsed)
      problem = "it is not valid JSON (" + error.ToText() + ")";
    else if (!parsed->is_object())
      problem = "it is not a JSON object";
    if (!problem.empty()) {
      const std::string kept = KeepCopy(kCorruptKey, text);
      engine::Log::Error(std::string("SAVE: the stored record under '") + kStorageKey + "' cannot be read: " + problem +
                         "; it is kept under '" + kept + "' and the game goes on with a new record");
      return;
    }
    // Filled aside, so a refusal for its version further down leaves data untouched.
    StoredData loaded;
    std::vector<StoredData::ReadProblem> problems;
    loaded.ReadFrom(*parsed, &problems);
    if (!problems.empty()) {
      // The record as it was stays in the store, so nothing the player made is lost for good.
      const std::string kept = KeepCopy(kCorruptKey, text);
      for (const StoredData::ReadProblem& p : problems)
        engine::Log::Warning(std::string("SAVE: key '") + p.key + "' of the stored record " + p.message +
                             " (the record as stored is kept under '" + kept + "')");
    }
    // A record with no usable dataVersion still has 0 here, which is below the default limit of 1,
    // so it is refused.
    if (loaded.dataVersion < lastValidDataVersion) {
      // Too old a layout: not used. Kept aside so the progress is not lost with the next save.
      KeepCopy(kRejectedKey, text);
      return;
    }
    data = std::move(loaded);
  }
  dataLoaded = true;
  if (OnDataLoaded.HasHandlers()) OnDataLoaded.Raise();
}

void SaveAndLoadDataFeature::TrySaveData() {
  if (!savingEnabled) return;
  // Handlers run before the record is built, so what they change in data goes into this save.
  if (PrepareDataForSaving.HasHandlers()) PrepareDataForSaving.Raise();
  data.dataVersion = dataVersion;
  nlohmann::ordered_json record = data.ToJson();
  engine::Prefs::SetString(kStorageKey, record.dump());
  if (engine::Trace::enabled()) engine::Trace::Emit("save", {{"record", record}});
}
