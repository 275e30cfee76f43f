// A scenario file as the runner reads it: the structure, every step checked by its verb before
// the first frame, and the starting record read as the game would read it. Nothing may throw
// or crash; a scenario is refused with a message instead.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/ArrowVerbs.h"
#include "app/BotVerbs.h"
#include "app/Scenario.h"
#include "app/ScenarioPlayer.h"
#include "fuzz/FuzzSupport.h"
#include "game/core/StoredData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    fuzz::Quiet();
    app::RegisterBotVerbs();
    app::RegisterArrowVerbs();
    return true;
  }();
  (void)registered;
  const std::string text(reinterpret_cast<const char*>(data), size);
  app::Scenario scenario;
  std::string error;
  if (!app::ParseScenario(text, "fuzz.json", scenario, error)) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  app::ScenarioPlayer player;
  if (!player.Prepare(scenario.steps)) FUZZ_CHECK(!player.outcome().empty());
  StoredData record;
  std::vector<StoredData::ReadProblem> problems;
  record.ReadFrom(scenario.record, &problems);
  (void)record.ToJson().dump();
  return 0;
}
