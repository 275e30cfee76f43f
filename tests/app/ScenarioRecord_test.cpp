// A scenario's "record" is a returning player's record: without a dataVersion the runner stamps
// the current one, so the game takes it (the example of docs/scenario.md starts level 4); a record
// that names an older version is still refused as too old, and the player starts fresh.
#include <gtest/gtest.h>

#include <string>

#include "app/GameSession.h"
#include "app/Scenario.h"
#include "engine/core/Scene.h"
#include "engine/platform/Prefs.h"
#include "game/core/SaveAndLoadDataFeature.h"

namespace {

struct Case {
  const char* name;
  nlohmann::json record;
  int completeLevels;  // what the game has after loading
  bool refused;
};

TEST(ScenarioRecord, ARecordWithoutVersionIsTodaysAndAnOlderOneIsRefused) {
  const Case cases[] = {
      {"the documented example", {{"completeLevelsCount", 3}, {"money", 250}}, 3, false},
      {"today's version",
       {{"dataVersion", SaveAndLoadDataFeature::kDataVersion}, {"completeLevelsCount", 5}},
       5,
       false},
      {"an older version", {{"dataVersion", 0.0}, {"completeLevelsCount", 5}}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app::Scenario scenario;
    scenario.record = c.record;
    app::GameSession session;
    std::string error;
    ASSERT_TRUE(session.Begin("", 1, &scenario, error)) << error;
    engine::Scene& scene = session.BuildScene();
    const SaveAndLoadDataFeature* save = scene.Find<SaveAndLoadDataFeature>();
    ASSERT_TRUE(save);
    EXPECT_EQ(save->data.completeLevelsCount, c.completeLevels);
    EXPECT_EQ(engine::Prefs::HasKey(SaveAndLoadDataFeature::kRejectedKey), c.refused);
    session.End();
  }
}

}  // namespace
