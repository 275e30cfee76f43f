// The bow shop through the real quiver binary, headless: scenarios of clicks from the lobby
// (docs/scenario.md), judged by the trace (docs/trace.md): the record saved at the quit, the
// "skin_unlock" event, the bow re-created in the player's hands, and a buy button that refuses
// a click while the balance is short.
#include <string>
#include <vector>

#include "tests/app/RunnerTestSupport.h"

namespace {

using json = nlohmann::ordered_json;  // keeps the order of the trace's fields
using runner_test::Lines;
using runner_test::ReadFile;
using runner_test::RunQuiver;
using runner_test::ScratchDir;
using runner_test::WriteFile;

// Plays shop visits in the real binary and checks what the player ends up owning. Scenario wraps a
// case's clicks in the steps that open the shop, Play writes that to a scratch directory, runs the
// process and parses its trace, and the tests read the saved record, analytics events and channel
// raises from the result. Since the game runs in another process, the trace file, exit code and
// error output are all a test can see of it.
struct ShopRun {
  int exitCode = -1;
  std::string err;
  std::vector<json> trace;

  // Later saves overwrite earlier ones, so this is the state at the end of the run. Without a save
  // record the result is null, which is why the purchase test first asserts that it is an object.
  json LastSave() const {
    json last;
    for (const json& r : trace)
      if (r["kind"] == "save") last = r["record"];
    return last;
  }
  std::vector<json> Kind(const std::string& kind) const {
    std::vector<json> out;
    for (const json& r : trace)
      if (r["kind"] == kind) out.push_back(r);
    return out;
  }
  // Each matching record adds one, as the comparison counts as 0 or 1.
  int Raises(const std::string& hub, const std::string& channel) const {
    int n = 0;
    for (const json& r : Kind("channel")) n += r["hub"] == hub && r["channel"] == channel;
    return n;
  }
};

ShopRun Play(const json& scenario, const std::string& name) {
  const auto dir = ScratchDir(name);
  WriteFile(dir / "s.json", scenario.dump());
  // Scenario, trace and player data all live in the scratch directory, which keeps the run away
  // from a real player's save.
  const auto result = RunQuiver("--headless --scenario '" + (dir / "s.json").string() + "' --trace '" +
                                    (dir / "t.jsonl").string() + "' --data-dir '" + (dir / "data").string() + "'",
                                dir);
  ShopRun run;
  run.exitCode = result.exitCode;
  run.err = result.err;
  // The trace holds one JSON value per line, so each line is parsed by itself.
  for (const std::string& line : Lines(ReadFile(dir / "t.jsonl"))) run.trace.push_back(json::parse(line));
  return run;
}

// The lobby, the shop open, then these steps; the record as given.
json Scenario(json record, std::vector<json> steps) {
  // The shop is opened only after the level has spawned, with a second for the lobby to settle.
  // The spawn has a timeout of 10 seconds, so a game that never gets there fails instead of
  // hanging.
  std::vector<json> all = {json{{"until", {{"channel", "LevelFeature.OnLevelSpawn"}}}, {"timeout", 10}},
                           json{{"wait", 1}}, json{{"click", "lobbyView.ShopButton"}}, json{{"wait", 0.5}}};
  for (json& s : steps) all.push_back(std::move(s));
  // Leaves the game half a second to act on the last click before the runner quits and the record
  // is saved.
  all.push_back(json{{"wait", 0.5}});
  return json{{"record", std::move(record)}, {"steps", all}};
}

// Items count from zero: Tap(3) clicks shopView.ItemButtons[3].
json Tap(int item) {
  return json{{"click", "shopView.ItemButtons[" + std::to_string(item) + "]"}};
}

TEST(ShopScenario, PurchasesAndSelectionsEndInTheSavedRecord) {
  struct Case {
    const char* name;
    json record;
    std::vector<json> steps;
    // What remains after the purchase, not what was spent.
    int money, watched;
    std::vector<int> owned;
    int selected;
    const char* unlock;  // the skin_unlock event's parameters, or "" for none
  };
  const json wait = {{"wait", 0.5}};
  // The prices follow from the balances: 700 to 200 is 500 for bow 1, and 1000 to 0 shows that a
  // balance equal to the price is enough. The rewarded bow takes 5 of 6 watched ads and leaves the
  // 40 money alone. An owned bow is selected by the tap itself, with no buy click.
  const std::vector<Case> cases = {
      {"money bow",
       {{"completeLevelsCount", 2}, {"earnerdMoneyCount", 700}},
       {Tap(1), wait, {{"click", "shopView.MoneyBuyButton"}}},
       200,
       0,
       {0, 1},
       1,
       R"({"skin_type":"bow","skin_name":"bow_elven","skin_rarity":"common","unlock_type":"specific_currency"})"},
      {"money bow at its price",
       {{"completeLevelsCount", 2}, {"earnerdMoneyCount", 1000}},
       {Tap(3), wait, {{"click", "shopView.MoneyBuyButton"}}},
       0,
       0,
       {0, 3},
       3,
       R"({"skin_type":"bow","skin_name":"bow_oak","skin_rarity":"common","unlock_type":"specific_currency"})"},
      {"rewarded bow, enough ads",
       {{"completeLevelsCount", 2}, {"earnerdMoneyCount", 40}, {"WatchedRewardAdCount", 6}},
       {Tap(4), wait, {{"click", "shopView.RewardBuyButton"}}},
       40,
       1,
       {0, 4},
       4,
       R"({"skin_type":"bow","skin_name":"bow_royal_guard","skin_rarity":"rewarded","unlock_type":"specific_ads"})"},
      {"owned bow",
       {{"completeLevelsCount", 2}, {"earnerdMoneyCount", 40}, {"buyedBows", {0, 5}}},
       {Tap(5)},
       40,
       0,
       {0, 5},
       5,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ShopRun run = Play(Scenario(c.record, c.steps), "case");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json saved = run.LastSave();
    ASSERT_TRUE(saved.is_object());
    EXPECT_EQ(saved["earnerdMoneyCount"], c.money);
    EXPECT_EQ(saved["WatchedRewardAdCount"], c.watched);
    // Order matters in this comparison: a bought bow comes after bow 0, which is owned even when
    // the starting record lists no bows.
    EXPECT_EQ(saved["buyedBows"], json(c.owned));
    EXPECT_EQ(saved["selectedBow"], c.selected);
    std::vector<std::string> unlocks;
    for (const json& r : run.Kind("analytics"))
      if (r["event"] == "skin_unlock") unlocks.push_back(r["params"].dump());
    // Comparing whole lists catches a missing event and a repeated one. The parameters are
    // compared as text, so their order counts too, and this works because the ordered JSON type
    // keeps it.
    EXPECT_EQ(unlocks, *c.unlock ? std::vector<std::string>{c.unlock} : std::vector<std::string>{});
    // The bow in hand was re-created once: placed at the level spawn, then again at the switch.
    EXPECT_EQ(run.Raises("BowFeature", "OnSwitchBow"), 1);
    EXPECT_EQ(run.Raises("BowFeature", "OnSpawnBow"), 2);
  }
}

// One below the price of 1000 that the exact-price case pays for the same bow, so the two tests
// hold the limit from both sides.
TEST(ShopScenario, AShortBalanceLeavesTheBuyButtonDeadAndTheRecordAsItWas) {
  const ShopRun run = Play(Scenario({{"completeLevelsCount", 2}, {"earnerdMoneyCount", 999}},
                                    {Tap(3), {{"wait", 0.5}}, {{"click", "shopView.MoneyBuyButton"}}}),
                           "short");
  EXPECT_EQ(run.exitCode, 1) << "the click is refused";
  const std::vector<json> failed = run.Kind("failed");
  // Exactly one failure, and its error must name the buy button, so a failed tap on the item or
  // the shop button would not pass.
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_NE(failed[0]["error"].get<std::string>().find("MoneyBuyButton"), std::string::npos) << failed[0].dump();
  // The record is saved even though the scenario failed. Tapping a bow that is not owned leaves
  // the selection at 0, unlike the tap on an owned one.
  const json saved = run.LastSave();
  EXPECT_EQ(saved["earnerdMoneyCount"], 999);
  EXPECT_EQ(saved["buyedBows"], json::array({0}));
  EXPECT_EQ(saved["selectedBow"], 0);
}

}  // namespace
