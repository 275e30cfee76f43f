#pragma once
// Number formatting shared by the level records when they are written back to JSON: floats are
// rounded to 0.1 mm so the files stay readable (0.1 instead of 0.10000000149011612).
#include <cmath>

#include <nlohmann/json.hpp>

namespace level_json {

inline double Rounded(float v) {
  const double r = std::round(static_cast<double>(v) * 10000.0) / 10000.0;
  return r == 0.0 ? 0.0 : r;  // no "-0.0" in the files
}

}  // namespace level_json
