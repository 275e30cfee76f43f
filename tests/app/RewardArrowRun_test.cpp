// The legendary-arrow offer through the headless runner: a returning player at five won levels
// shoots at the rolling strip, closes the first ad early (nothing granted, the strip rolls again),
// watches the second, and plays the level with the arrow won; the bot then plays that level and
// the next. The trace shows every arrow the bow looses: the legendary one for that level only.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/RunnerTestSupport.h"

namespace {

using json = nlohmann::json;

// The arrow kind a legendary placement grants, by its template name.
std::string ArrowOf(const std::string& placement) {
  if (placement == "holy_arrow") return "Arrow_Holy";
  if (placement == "demonic_arrow") return "Arrow_Demonic";
  if (placement == "dragon_arrow") return "Arrow_Dragon";
  return "";
}

bool IsChannel(const json& r, const char* hub, const char* channel) {
  return r.value("kind", "") == "channel" && r.value("hub", "") == hub && r.value("channel", "") == channel;
}

TEST(RewardArrowRun, AnAdClosedEarlyGrantsNothingTheWatchedOneGrantsTheArrowForOneLevel) {
  const auto dir = runner_test::ScratchDir("run");
  const json scenario = json::parse(R"({
    "record": {"dataVersion": 1.0, "completeLevelsCount": 5, "ActiveArrowSkills": [1, 2, 3, 4, 5, 6, 7]},
    "ads": {"interstitial": "nofill", "rewarded": {"load": "fill", "show": ["close", "watch"]}},
    "steps": [{"show_tutor": false},
      {"until": {"channel": "LevelFeature.OnLevelSpawn"}, "timeout": 10}, {"wait": 2.5},
      {"click": "rewardArrowView.BtnYes"},
      {"until": {"channel": "UIFeature.OnSkipRewardArrow"}, "timeout": 15},
      {"wait": 3}, {"click": "rewardArrowView.BtnYes"},
      {"until": {"channel": "UIFeature.OnGetRewardArrow"}, "timeout": 20},
      {"wait": 1}, {"click": "rewardArrowView.BtnClose"},
      {"until": {"state": "Running"}, "timeout": 2},
      {"autoplay": true, "levels": 2}]})");
  runner_test::WriteFile(dir / "s.json", scenario.dump());
  const auto r = runner_test::RunQuiver(
      "--headless --seed 3 --scenario '" + (dir / "s.json").string() + "' --trace '" + (dir / "t.jsonl").string() + "'",
      dir);
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;

  std::vector<json> results;  // the legendary ads' outcomes, in order
  std::vector<std::string> granted;
  int skipped = 0;
  int level = 0;                               // 1: the level played with the won arrow, 2: the next
  std::vector<std::set<std::string>> shot(3);  // arrow kinds loosed per level
  std::vector<int> won(3, 0);
  std::string onTheBow;
  for (const std::string& line : runner_test::Lines(runner_test::ReadFile(dir / "t.jsonl"))) {
    const json rec = json::parse(line);
    const std::string kind = rec.value("kind", "");
    if (kind == "ad" && rec.value("event", "") == "result" && !ArrowOf(rec.value("placement", "")).empty())
      results.push_back(rec);
    if (IsChannel(rec, "UIFeature", "OnSkipRewardArrow")) ++skipped;
    if (IsChannel(rec, "BowFeature", "OnChangeArrowType") && level == 0)
      granted.push_back(std::to_string(rec["args"][0].get<int>()));
    if (kind == "state" && rec.value("state", "") == "Running") level = std::min(level + 1, 2);
    if (kind == "state" && rec.value("state", "") == "LevelComplete") ++won[static_cast<size_t>(level)];
    if (IsChannel(rec, "BowFeature", "OnSubscribeArrow")) onTheBow = rec["args"][0].get<std::string>();
    if (IsChannel(rec, "BowFeature", "OnShoot") && level > 0) shot[static_cast<size_t>(level)].insert(onTheBow);
  }
  ASSERT_EQ(results.size(), 2u) << "one ad closed early, one watched";
  EXPECT_EQ(results[0].value("result", ""), "canceled");
  EXPECT_FALSE(results[0].value("rewarded", true));
  EXPECT_EQ(results[1].value("result", ""), "watched");
  EXPECT_TRUE(results[1].value("rewarded", false));
  EXPECT_EQ(skipped, 1) << "the early close rolls the strip again";
  const std::string arrow = ArrowOf(results[1].value("placement", ""));
  const int type = arrow == "Arrow_Holy" ? 8 : arrow == "Arrow_Dragon" ? 9 : 10;
  EXPECT_EQ(granted, std::vector<std::string>{std::to_string(type)}) << "only the watched ad puts an arrow on the bow";

  EXPECT_EQ(won[1], 1);
  EXPECT_EQ(won[2], 1);
  EXPECT_EQ(shot[1], std::set<std::string>{arrow}) << "the won arrow is the only one for its level";
  ASSERT_FALSE(shot[2].empty());
  for (const char* legendary : {"Arrow_Holy", "Arrow_Dragon", "Arrow_Demonic"})
    EXPECT_EQ(shot[2].count(legendary), 0u) << legendary << " shot at the next level";
}

}  // namespace
