#pragma once
// Parameters of an analytics event: name and value pairs kept in the order they were added
// (reports and the files written from them list them in that order). A value is a 32-bit
// integer, a string or a bool.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

using AnalyticsValue = std::variant<int32_t, std::string, bool>;

struct AnalyticsParam {
  std::string name;
  AnalyticsValue value;
};

class AnalyticsParams {
 public:
  AnalyticsParams() = default;
  AnalyticsParams(std::initializer_list<AnalyticsParam> params) : params_(params) {}

  // Appends; a name already present has its value replaced in place (its position kept).
  AnalyticsParams& Add(std::string name, AnalyticsValue value);
  const AnalyticsValue* Find(const std::string& name) const;

  size_t size() const { return params_.size(); }
  bool empty() const { return params_.empty(); }
  auto begin() const { return params_.begin(); }
  auto end() const { return params_.end(); }

  // {"name": value, ...} in order.
  nlohmann::ordered_json ToJson() const;
  bool operator==(const AnalyticsParams&) const = default;

 private:
  std::vector<AnalyticsParam> params_;
};

inline bool operator==(const AnalyticsParam& a, const AnalyticsParam& b) {
  return a.name == b.name && a.value == b.value;
}

}  // namespace engine
