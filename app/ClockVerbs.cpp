/*
 * Keeps a scenario's local clock as start, elapsed time and one shared shift, all in ticks.
 * Install puts that sum behind the platform's clock override, and both forms of the "clock" step
 * end in MoveBy, which changes only the shift.
 */
#include "app/ClockVerbs.h"

#include <cmath>
#include <string>

#include "app/Scenario.h"
#include "app/ScenarioVerbs.h"
#include "engine/platform/Platform.h"

namespace app {
namespace {

constexpr int64_t kTicksPerHour = 3600 * engine::Platform::kTicksPerSecond;

StepRun ClockVerb(const nlohmann::json& v, const nlohmann::json&, std::string& error) {
  if (v.is_number()) {
    const double hours = v.get<double>();
    // NaN and infinity have no meaningful rounded value, so they are refused before llround.
    if (!std::isfinite(hours) || std::abs(hours) > 1e6) {
      error = "\"clock\" moves by a number of hours (at most a million either way)";
      return {};
    }
    const int64_t by = static_cast<int64_t>(std::llround(hours * static_cast<double>(kTicksPerHour)));
    return [by](RunContext&, std::string&) {
      ScenarioClock::MoveBy(by);
      return StepStatus::Done;
    };
  }
  const auto ticks = v.is_string() ? ParseClock(v.get<std::string>()) : std::nullopt;
  if (!ticks) {
    error = "\"clock\" takes a local time like \"2026-01-02T12:00:00\" or a number of hours to move by";
    return {};
  }
  const int64_t to = *ticks;
  return [to](RunContext&, std::string& err) {
    if (!engine::Platform::clockOverride) {
      err = "clock: this run has no scenario clock";
      return StepStatus::Failed;
    }
    // Setting a time is a move by the difference: from 10:00 to 12:00 the shift grows by two
    // hours, and an earlier time makes it shrink.
    ScenarioClock::MoveBy(to - engine::Platform::LocalNowTicks());
    return StepStatus::Done;
  };
}

[[maybe_unused]] const bool kRegistered = [] {
  RegisterClockVerbs();
  return true;
}();

}  // namespace

void ScenarioClock::Install(int64_t startTicks, std::function<int64_t()> elapsedTicks) {
  shift_ = 0;
  // The shift is read at each call, not captured, so a later move shows at once.
  engine::Platform::clockOverride = [startTicks, elapsed = std::move(elapsedTicks)] {
    return startTicks + elapsed() + shift_;
  };
}

void ScenarioClock::Uninstall() {
  engine::Platform::clockOverride = nullptr;
  shift_ = 0;
}

void ScenarioClock::MoveBy(int64_t ticks) {
  shift_ += ticks;
}

void RegisterClockVerbs() {
  ScenarioVerbs::Register("clock", ClockVerb);
}

}  // namespace app
