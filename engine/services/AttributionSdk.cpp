/*
 * Owns the installed attribution SDK, creating a local one whenever Get() finds the slot empty,
 * and flattens a callback's JSON text into a string map.
 */
#include "engine/services/AttributionSdk.h"

#include <nlohmann/json.hpp>

#include "engine/services/LocalAttributionSdk.h"

namespace engine {
namespace {
std::unique_ptr<AttributionSdk>& Slot() {
  static std::unique_ptr<AttributionSdk> sdk;
  return sdk;
}
}  // namespace

AttributionSdk& AttributionSdk::Get() {
  if (!Slot()) Slot() = std::make_unique<LocalAttributionSdk>();
  return *Slot();
}

void AttributionSdk::Install(std::unique_ptr<AttributionSdk> sdk) {
  Slot() = std::move(sdk);
}

std::map<std::string, std::string> AttributionSdk::CallbackStringToDictionary(const std::string& text) {
  std::map<std::string, std::string> out;
  // Exceptions are off: malformed text yields a discarded value, which the object test below turns
  // into an empty map.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return out;
  // For example {"a":"x","n":3} gives a = x without quotes and n = 3 as text.
  for (auto it = j.begin(); it != j.end(); ++it) out[it.key()] = it->is_string() ? it->get<std::string>() : it->dump();
  return out;
}

}  // namespace engine
