#pragma once
// The saved player record: one JSON object, the keys in the order of the fields below, numbers as
// JSON numbers, enumerations as their integer values, lists as arrays of integers.
#include <climits>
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

  // What the game can reach. A stored value outside its range is clamped into it when the record
  // is read (with a warning), and every change the game makes stays inside it.
  static constexpr int kMaxLevels = 1000000;      // completeLevelsCount: years of play at a level a minute
  static constexpr int kMaxCount = 1000000000;    // dirtyStartLevel, ContinueCount, RateUsShowCount, ...
  static constexpr int kMaxMoney = 1000000000;    // earnerdMoneyCount
  static constexpr int kMaxSeconds = 1000000000;  // timeOnLevel
  static constexpr int64_t kMaxClockTicks = 3155378975999999999LL;  // 31 December 9999, 23:59:59.9999999

  // value + delta kept within [low, high], with no overflow whatever the inputs.
  static int Added(int value, long long delta, int low, int high);
  // completeLevelsCount + 1, the number of the level being played.
  int LevelNumber() const { return completeLevelsCount < INT_MAX ? completeLevelsCount + 1 : INT_MAX; }
  void AddCompletedLevels(int n) { completeLevelsCount = Added(completeLevelsCount, n, 0, kMaxLevels); }
  void AddMoney(long long amount) { earnerdMoneyCount = Added(earnerdMoneyCount, amount, 0, kMaxMoney); }

  nlohmann::ordered_json ToJson() const;

  // A key of the stored record that could not be used as it stands.
  struct ReadProblem {
    std::string key;
    std::string message;  // "has a wrong type or value (...); it keeps its default", "... clamped to 0"
  };
  // Reads the keys of a JSON object over this record. Missing keys keep their values and unknown
  // keys are ignored. A key of the wrong type (or an enumeration value outside its list, or a
  // number no field of its kind can hold) keeps its value and is named in problems; a number
  // outside the range above is clamped into it and named too. The other keys still read.
  void ReadFrom(const nlohmann::json& object, std::vector<ReadProblem>* problems);
};
