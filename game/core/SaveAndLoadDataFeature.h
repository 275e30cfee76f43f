#pragma once
// Owner of the saved record: reads it from the preference store once when it wakes, writes it
// back when the app goes to the background on a phone and when the app quits. Everyone else reads
// and changes data in place; nothing is written in between.
//
// A progress record is never thrown away silently: a stored string that cannot be parsed is copied
// to "StoredData.corrupt" (with an error line) before anything can overwrite it, and a record
// refused for its old version is copied to "StoredData.rejected". Keys of the wrong type keep
// their defaults and numbers beyond what the game can reach are clamped (StoredData), each named
// in a warning, and the record as stored is copied to "StoredData.corrupt" first; the rest of the
// record still loads. A stored string larger than 1 MiB or nested deeper than 64 is unreadable.
#include <string>

#include "engine/core/Channel.h"
#include "engine/core/Component.h"
#include "engine/core/JsonInput.h"
#include "game/core/StoredData.h"

class SaveAndLoadDataFeature : public engine::Component {
  ENGINE_COMPONENT(SaveAndLoadDataFeature)
 public:
  // Raised just before each save; no handler in the game. No arguments.
  engine::Channel<> PrepareDataForSaving{"SaveAndLoadDataFeature", "PrepareDataForSaving"};
  // Raised when loading has finished (not when the stored record was refused or unreadable). No
  // arguments.
  engine::Channel<> OnDataLoaded{"SaveAndLoadDataFeature", "OnDataLoaded"};

  static constexpr float kDataVersion = 1.0f;  // the version this build writes
  float dataVersion = kDataVersion;            // stamped into the record at every save
  float lastValidDataVersion = 1.0f;           // oldest record version accepted when loading
  bool loadingEnabled = true;
  bool savingEnabled = true;
  StoredData data;
  bool dataLoaded = false;

  static constexpr const char* kStorageKey = "StoredData";
  static constexpr const char* kCorruptKey = "StoredData.corrupt";
  static constexpr const char* kRejectedKey = "StoredData.rejected";
  // A record is under 1 KB; a thousand times that is no record the game wrote.
  static constexpr engine::JsonLimits kRecordLimits{1024u * 1024u, 64, 100000};

  void TryLoadData();
  void TrySaveData();

 protected:
  void Awake() override;

 private:
  void OnPause(bool paused);
  // Keeps text under key (or key + ".N", the first free N, when key holds other text).
  static std::string KeepCopy(const std::string& key, const std::string& text);
};
