/*
 * Turns the record into JSON and reads it back key by key. Writing takes the fields as they stand,
 * with enumerations as integers. Reading sends a key through one of two helpers: field accepts the
 * value or reports it, and counter also clamps numbers into a range. Both add to the same problem
 * list and let the reading go on, so one bad key does not cost the others. Key spellings must
 * agree between ToJson and ReadFrom, because a key that is not found is skipped without a report.
 */
#include "game/core/StoredData.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "engine/core/JsonInput.h"

namespace {

// The type of the target picks the reader. A bool takes only a JSON boolean, so a stored 0 or 1 is
// refused for it.
template <class T>
bool ReadValue(const nlohmann::json& j, T& out) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
  } else if constexpr (std::is_floating_point_v<T>) {
    return engine::JsonInput::Float(j, out);
  } else {
    return engine::JsonInput::Integer(j, out);
  }
}

// The integer is checked before the cast, so a value that Valid refuses is never written to out.
template <class E, bool (*Valid)(int)>
bool ReadEnum(const nlohmann::json& j, E& out) {
  int v = 0;
  if (!ReadValue(j, v) || !Valid(v)) return false;
  out = static_cast<E>(v);
  return true;
}

template <class E, bool (*Valid)(int)>
bool ReadEnumList(const nlohmann::json& j, std::vector<E>& out) {
  if (!j.is_array()) return false;
  // Collected aside and moved in at the end, so a bad entry after good ones cannot leave out half
  // filled. An empty array is accepted and clears the list; duplicates are kept.
  std::vector<E> list;
  for (const auto& item : j) {
    E e{};
    if (!ReadEnum<E, Valid>(item, e)) return false;  // one bad entry: the whole key keeps its value
    list.push_back(e);
  }
  out = std::move(list);
  return true;
}

// Gives the check the bool(int) shape that the Valid template parameter takes, as do the two
// functions after it.
bool ValidBow(int v) {
  return IsValidEnumBowType(v);
}
bool ValidArrow(int v) {
  return IsValidEnumArrowType(v);
}
bool ValidSkill(int v) {
  return IsValidEnumArrowSkills(v);
}

template <class E>
nlohmann::ordered_json IntList(const std::vector<E>& list) {
  nlohmann::ordered_json a = nlohmann::ordered_json::array();
  for (E e : list) a.push_back(static_cast<int>(e));
  return a;
}

}  // namespace

// ordered_json keeps insertion order, so the order of these assignments is the order of the keys
// in the stored text.
nlohmann::ordered_json StoredData::ToJson() const {
  nlohmann::ordered_json j;
  j["dataVersion"] = dataVersion;
  j["SoundOn"] = SoundOn;
  j["VibrateOn"] = VibrateOn;
  j["dirtyStartLevel"] = dirtyStartLevel;
  j["completeLevelsCount"] = completeLevelsCount;
  j["earnerdMoneyCount"] = earnerdMoneyCount;
  j["isNeedLeaveEvent"] = isNeedLeaveEvent;
  j["ContinueCount"] = ContinueCount;
  j["timeOnLevel"] = timeOnLevel;
  j["levelProgress"] = levelProgress;
  j["isNight"] = isNight;
  j["selectedBow"] = static_cast<int>(selectedBow);
  j["loadedArrowType"] = static_cast<int>(loadedArrowType);
  j["IsGameRated"] = IsGameRated;
  j["RateUsShowCount"] = RateUsShowCount;
  j["LastRateUsShowTime"] = LastRateUsShowTime;
  j["WatchedRewardAdCount"] = WatchedRewardAdCount;
  j["buyedBows"] = IntList(buyedBows);
  j["ActiveArrowSkills"] = IntList(ActiveArrowSkills);
  j["SkippedArrowSkills"] = IntList(SkippedArrowSkills);
  return j;
}

// Adding 50 to 999999990 with a high of 1000000000 gives 1000000040 and returns 1000000000.
// Cutting delta at 2^40 does not alter the result, since a sum of that size is already past every
// int bound. low must not exceed high, as std::clamp requires.
int StoredData::Added(int value, long long delta, int low, int high) {
  // Both fit in 64 bits with room to spare, so the sum cannot overflow.
  const long long sum = static_cast<long long>(value) + std::clamp(delta, -(1LL << 40), 1LL << 40);
  return static_cast<int>(std::clamp<long long>(sum, low, high));
}

void StoredData::ReadFrom(const nlohmann::json& o, std::vector<ReadProblem>* problems) {
  // A value that is not an object is ignored without a report, so TryLoadData tests for that case
  // before it calls.
  if (!o.is_object()) return;
  auto problem = [&](const char* key, std::string message) {
    if (problems) problems->push_back({key, std::move(message)});
  };
  auto field = [&](const char* key, auto&& read) {
    auto it = o.find(key);
    if (it == o.end()) return;
    if (!read(*it))
      problem(key, "has a wrong type or value (" + engine::JsonInput::Preview(*it) + "); it keeps its default");
  };
  // Counters the game only ever raises from 0: a stored value outside [low, high] is clamped.
  auto counter = [&](const char* key, auto& value, auto low, auto high) {
    auto it = o.find(key);
    if (it == o.end()) return;
    if (!ReadValue(*it, value)) {
      // A whole number too large (or too small) for the field still says which end it meant.
      double d = 0.0;
      // 3000000000 does not fit an int but is whole as a double, so the counter becomes high, and
      // -3000000000 becomes low. 2.5 fails the trunc test and is reported as a wrong value
      // instead.
      if (engine::JsonInput::Float(*it, d) && d == std::trunc(d)) {
        value = d < 0 ? low : high;
        problem(key, "holds " + engine::JsonInput::Preview(*it) + ", beyond what the game can reach; clamped to " +
                         std::to_string(value));
      } else {
        problem(key, "has a wrong type or value (" + engine::JsonInput::Preview(*it) + "); it keeps its default");
      }
      return;
    }
    if (value < low || value > high) {
      // Copied before the clamp because the message names both numbers: a levelProgress of 140 is
      // reported as 140 and stored as 100.
      const auto was = value;
      value = std::clamp(value, low, high);
      problem(key, "holds " + std::to_string(was) + ", outside " + std::to_string(low) + " to " + std::to_string(high) +
                       " that the game can reach; clamped to " + std::to_string(value));
    }
  };
// The member's name doubles as the key, so renaming a member changes the key read here, while
// ToJson spells its keys by hand and has to be changed along with it.
#define STORED_VALUE(name) field(#name, [&](const nlohmann::json& j) { return ReadValue(j, name); })
  STORED_VALUE(dataVersion);
  STORED_VALUE(SoundOn);
  STORED_VALUE(VibrateOn);
  counter("dirtyStartLevel", dirtyStartLevel, 0, kMaxCount);
  counter("completeLevelsCount", completeLevelsCount, 0, kMaxLevels);
  counter("earnerdMoneyCount", earnerdMoneyCount, 0, kMaxMoney);
  STORED_VALUE(isNeedLeaveEvent);
  counter("ContinueCount", ContinueCount, 0, kMaxCount);
  counter("timeOnLevel", timeOnLevel, 0, kMaxSeconds);
  counter("levelProgress", levelProgress, 0, 100);
  STORED_VALUE(isNight);
  field("selectedBow", [&](const nlohmann::json& j) { return ReadEnum<EnumBowType, ValidBow>(j, selectedBow); });
  field("loadedArrowType",
        [&](const nlohmann::json& j) { return ReadEnum<EnumArrowType, ValidArrow>(j, loadedArrowType); });
  STORED_VALUE(IsGameRated);
  counter("RateUsShowCount", RateUsShowCount, 0, kMaxCount);
  // The low bound is written as int64_t because std::clamp deduces a single type for the value and
  // both bounds; a plain 0 would not compile.
  counter("LastRateUsShowTime", LastRateUsShowTime, int64_t{0}, kMaxClockTicks);
  counter("WatchedRewardAdCount", WatchedRewardAdCount, 0, kMaxCount);
  field("buyedBows", [&](const nlohmann::json& j) { return ReadEnumList<EnumBowType, ValidBow>(j, buyedBows); });
  field("ActiveArrowSkills",
        [&](const nlohmann::json& j) { return ReadEnumList<EnumArrowSkills, ValidSkill>(j, ActiveArrowSkills); });
  field("SkippedArrowSkills",
        [&](const nlohmann::json& j) { return ReadEnumList<EnumArrowSkills, ValidSkill>(j, SkippedArrowSkills); });
#undef STORED_VALUE
}
