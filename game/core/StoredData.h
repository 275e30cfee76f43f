#pragma once
// The saved player record: one JSON object, the keys in the order of the fields below, numbers as
// JSON numbers, enumerations as their integer values, lists as arrays of integers.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/core/EnumBowType.h"
#include "game/weapon/EnumArrowSkills.h"
#include "game/weapon/EnumArrowType.h"

struct StoredData {
  float dataVersion = 0.0f;
  bool SoundOn = true;
  bool VibrateOn = true;
  int dirtyStartLevel = 0;      // level starts ever made, restarts included
  int completeLevelsCount = 0;  // the level being played is completeLevelsCount + 1
  int earnerdMoneyCount = 0;    // money balance
  bool isNeedLeaveEvent = false;
  int ContinueCount = 0;  // revives in the current level
  int timeOnLevel = 0;    // whole seconds of real time in the running state of this level
  int levelProgress = 0;  // percent of the path walked, 0..100
  bool isNight = false;
  EnumBowType selectedBow = EnumBowType::Default;
  // Designer-set start: a new player holds the plain arrow.
  EnumArrowType loadedArrowType = EnumArrowType::Default;
  bool IsGameRated = false;
  int RateUsShowCount = 0;
  int64_t LastRateUsShowTime = 0;  // local clock, 100 ns ticks since 1 January of year 1
  int WatchedRewardAdCount = 0;
  std::vector<EnumBowType> buyedBows;
  std::vector<EnumArrowSkills> ActiveArrowSkills;
  std::vector<EnumArrowSkills> SkippedArrowSkills;

  nlohmann::ordered_json ToJson() const;

  // Reads the keys of a JSON object over this record. Missing keys keep their values and unknown
  // keys are ignored. A key of the wrong type (or an enumeration value outside its list) keeps its
  // value too and is named in badKeys; the other keys still read.
  void ReadFrom(const nlohmann::json& object, std::vector<std::string>* badKeys);
};
