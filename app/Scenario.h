#pragma once
// A scenario file: the starting saved record, settings overrides, ad network behaviour and the
// steps to play (docs/scenario.md).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace app {

struct Scenario {
  std::string file;         // where it was read from, for messages
  nlohmann::json record;    // null: a fresh player
  nlohmann::json settings;  // null or {settings key: {field: value}}
  nlohmann::json ads;       // null or the ad network's scripted behaviour
  // The local clock at the first frame, in 100 ns ticks since 1 January of year 1; it then
  // advances with unscaled game time. From "clock": "YYYY-MM-DDTHH:MM:SS".
  int64_t clockStartTicks = kDefaultClockStartTicks;
  static const int64_t kDefaultClockStartTicks;  // 2026-01-01T12:00:00
  nlohmann::json steps = nlohmann::json::array();
};

// Reads and checks the file's structure (not the steps' verbs: those are checked when the run
// prepares them). False with an error naming the file, and for bad JSON the line and column.
// "YYYY-MM-DDTHH:MM:SS" (local time) as ticks since 1 January of year 1; nullopt when malformed.
std::optional<int64_t> ParseClock(std::string_view text);

bool LoadScenario(const std::string& file, Scenario& out, std::string& error);
bool ParseScenario(std::string_view text, const std::string& file, Scenario& out, std::string& error);

}  // namespace app
