/*
 * Keeps parameters in a vector searched by name, so the order of adding carries through to the
 * JSON.
 */
#include "engine/services/AnalyticsParams.h"

namespace engine {

AnalyticsParams& AnalyticsParams::Add(std::string name, AnalyticsValue value) {
  for (AnalyticsParam& p : params_)
    if (p.name == name) {
      p.value = std::move(value);
      return *this;
    }
  params_.push_back({std::move(name), std::move(value)});
  return *this;
}

// Points into params_, so an Add that appends may invalidate the result; null when the name is
// absent.
const AnalyticsValue* AnalyticsParams::Find(const std::string& name) const {
  for (const AnalyticsParam& p : params_)
    if (p.name == name) return &p.value;
  return nullptr;
}

nlohmann::ordered_json AnalyticsParams::ToJson() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  // A name repeated in the initializer list ends up as one member holding the last value.
  for (const AnalyticsParam& p : params_) std::visit([&](const auto& v) { out[p.name] = v; }, p.value);
  return out;
}

}  // namespace engine
