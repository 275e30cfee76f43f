// The environment's scenario verbs through the headless runner: the screenshot scenarios of the
// summoned hazards play (a granted reward arrow shot at an enemy, a skilled arrow tapped into the
// ground before one) and the trace shows the hazard and what it did; bad values fail before the
// first frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "tests/app/RunnerTestSupport.h"

namespace {

using json = nlohmann::json;

struct Outcome : runner_test::ScenarioRunOutcome {
  int Raised(const std::string& hub, const std::string& channel) const {
    int n = 0;
    for (const auto& r : trace)
      if (r["kind"] == "channel" && r["hub"] == hub && r["channel"] == channel) ++n;
    return n;
  }
};

Outcome RunScenario(const std::string& scenarioText) {
  return {runner_test::RunScenarioInProcess(scenarioText, "envverbs")};
}

std::string Shipped(const std::string& name) {
  const std::filesystem::path docs = std::filesystem::path(QUIVER_SOURCE_ASSETS).parent_path() / "docs" / "screenshots";
  return runner_test::ReadFile(docs / name);
}

TEST(EnvVerbs, TheHazardScreenshotScenariosSummonTheirHazards) {
  struct Case {
    const char* file;
    const char* channel;
    bool kills;
  };
  for (const Case& c :
       {Case{"meteor.json", "OnMeteorSpawn", true}, Case{"ice_spikes.json", "OnIceSpikesSpawn", false},
        Case{"hell_portal.json", "OnHellPortalSpawn", true}, Case{"dragon.json", "OnDragonSpawn", true}}) {
    SCOPED_TRACE(c.file);
    const std::string text = Shipped(c.file);
    ASSERT_FALSE(text.empty());
    const Outcome r = RunScenario(text);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.Raised("EnvFeature", c.channel), 1);
    if (c.kills) {
      EXPECT_GE(r.Raised("EnemyFeature", "OnDeadEnemy"), 1);
    }
  }
}

TEST(EnvVerbs, BadValuesFailBeforeTheFirstFrame) {
  for (const char* step : {R"({"grant_arrow": "Laser"})", R"({"grant_arrow": 3})", R"({"tap_ground": {"index": -1}})",
                           R"({"tap_ground": {"ahead": "far"}})", R"({"tap_ground": 2})"}) {
    SCOPED_TRACE(step);
    const Outcome r = RunScenario(std::string(R"({"steps": [)") + step + "]}");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("step 0"), std::string::npos) << r.err;
  }
}

TEST(EnvVerbs, TapGroundFailsWithoutALivingEnemy) {
  const Outcome r = RunScenario(R"({"steps": [{"until": {"channel": "LevelFeature.OnLevelSpawn"}, "timeout": 10},
                                      {"tap_ground": {"index": 7}}]})");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("tap_ground: no living enemy 7"), std::string::npos) << r.err;
}

}  // namespace
