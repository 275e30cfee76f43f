#include "game/core/StoredData.h"

#include <limits>
#include <type_traits>

namespace {

bool IsWhole(const nlohmann::json& j) {
  if (j.is_number_integer() || j.is_number_unsigned()) return true;
  if (!j.is_number_float()) return false;
  const double d = j.get<double>();
  return d == static_cast<double>(static_cast<long long>(d));
}

template <class T>
bool ReadValue(const nlohmann::json& j, T& out) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!j.is_number()) return false;
    out = j.get<T>();
  } else if constexpr (std::is_integral_v<T>) {
    if (!IsWhole(j)) return false;
    const long double v = j.is_number_unsigned()  ? static_cast<long double>(j.get<uint64_t>())
                          : j.is_number_integer() ? static_cast<long double>(j.get<long long>())
                                                  : static_cast<long double>(j.get<double>());
    if (v < static_cast<long double>(std::numeric_limits<T>::min()) ||
        v > static_cast<long double>(std::numeric_limits<T>::max()))
      return false;
    out = static_cast<T>(j.get<long long>());
  }
  return true;
}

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
  std::vector<E> list;
  for (const auto& item : j) {
    E e{};
    if (!ReadEnum<E, Valid>(item, e)) return false;  // one bad entry: the whole key keeps its value
    list.push_back(e);
  }
  out = std::move(list);
  return true;
}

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

void StoredData::ReadFrom(const nlohmann::json& o, std::vector<std::string>* badKeys) {
  if (!o.is_object()) return;
  auto field = [&](const char* key, auto&& read) {
    auto it = o.find(key);
    if (it == o.end()) return;
    if (!read(*it) && badKeys) badKeys->push_back(key);
  };
#define STORED_VALUE(name) field(#name, [&](const nlohmann::json& j) { return ReadValue(j, name); })
  STORED_VALUE(dataVersion);
  STORED_VALUE(SoundOn);
  STORED_VALUE(VibrateOn);
  STORED_VALUE(dirtyStartLevel);
  STORED_VALUE(completeLevelsCount);
  STORED_VALUE(earnerdMoneyCount);
  STORED_VALUE(isNeedLeaveEvent);
  STORED_VALUE(ContinueCount);
  STORED_VALUE(timeOnLevel);
  STORED_VALUE(levelProgress);
  STORED_VALUE(isNight);
  field("selectedBow", [&](const nlohmann::json& j) { return ReadEnum<EnumBowType, ValidBow>(j, selectedBow); });
  field("loadedArrowType",
        [&](const nlohmann::json& j) { return ReadEnum<EnumArrowType, ValidArrow>(j, loadedArrowType); });
  STORED_VALUE(IsGameRated);
  STORED_VALUE(RateUsShowCount);
  STORED_VALUE(LastRateUsShowTime);
  STORED_VALUE(WatchedRewardAdCount);
  field("buyedBows", [&](const nlohmann::json& j) { return ReadEnumList<EnumBowType, ValidBow>(j, buyedBows); });
  field("ActiveArrowSkills",
        [&](const nlohmann::json& j) { return ReadEnumList<EnumArrowSkills, ValidSkill>(j, ActiveArrowSkills); });
  field("SkippedArrowSkills",
        [&](const nlohmann::json& j) { return ReadEnumList<EnumArrowSkills, ValidSkill>(j, SkippedArrowSkills); });
#undef STORED_VALUE
}
