// The autoplay bot plays each level built around water and barrels from a record that has
// finished the ones before it, through the headless runner: it wins, and its trace shows it
// shooting into a barrel or a pool on purpose (the bot record says why) and the barrel going off
// or the pool splashing.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/RunnerTestSupport.h"

namespace botenvironment {

class BotEnvironmentTest : public ::testing::TestWithParam<int> {};

TEST_P(BotEnvironmentTest, WinsTheLevelUsingTheEnvironment) {
  const int level = GetParam();
  const auto dir = runner_test::ScratchDir("level" + std::to_string(level));
  // No rewarded ad fills: a legendary arrow offered in the lobby is not won, and the level is
  // played with the arrows its record opens.
  const nlohmann::json scenario = {{"record", {{"dataVersion", 1.0}, {"completeLevelsCount", level - 1}}},
                                   {"ads", {{"rewarded", "nofill"}}},
                                   {"steps", nlohmann::json::array({{{"autoplay", true}, {"levels", 1}}})}};
  runner_test::WriteFile(dir / "s.json", scenario.dump());
  const auto r = runner_test::RunQuiver(
      "--headless --seed 2 --scenario '" + (dir / "s.json").string() + "' --trace '" + (dir / "t.jsonl").string() + "'",
      dir);
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;

  bool won = false;
  int envShots = 0, effects = 0;
  bool afterShot = false;
  for (const std::string& line : runner_test::Lines(runner_test::ReadFile(dir / "t.jsonl"))) {
    const nlohmann::json rec = nlohmann::json::parse(line);
    const std::string kind = rec.value("kind", "");
    if (kind == "state" && rec.value("state", "") == "LevelComplete") won = true;
    if (kind == "bot") {
      const std::string why = rec.value("why", "");
      const std::string target = rec.value("target", "");
      if (why.rfind("barrel:", 0) == 0 || why.rfind("pool:", 0) == 0) {
        EXPECT_TRUE(target == "Barrel" || target == "Water") << line;
        ++envShots;
        afterShot = true;
      }
    }
    if (kind == "sound" && afterShot) {
      const std::string sound = rec.value("sound", "");
      if (sound == "BarelExplode" || sound == "WaterBlob") {
        ++effects;
        afterShot = false;
      }
    }
  }
  EXPECT_TRUE(won);
  EXPECT_GE(envShots, 1) << "the bot never shot into the environment";
  EXPECT_GE(effects, 1) << "no barrel went off and no pool splashed after the bot's shot";
}

INSTANTIATE_TEST_SUITE_P(LevelsWithWaterAndBarrels, BotEnvironmentTest, ::testing::Values(4, 7, 9, 11, 17, 18),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Level" + std::to_string(info.param);
                         });

}  // namespace botenvironment
