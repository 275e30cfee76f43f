// Thirty levels played by the autoplay bot from a fresh record, through the headless runner. The
// balance, the skills and the arrows that the game's rules give for the bot's choices are worked
// out here from the trace alone (the run states, the boss's walk, the bot's records of what it
// chose, the ads' outcomes, the arrows put on the bow and loosed) and the designers' settings
// files, then held against the record the game saved when it quit.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/RunnerTestSupport.h"

namespace {

using json = nlohmann::json;

json Asset(const std::string& name) {
  return json::parse(runner_test::ReadFile(std::filesystem::path(QUIVER_SOURCE_ASSETS) / name));
}

bool IsChannel(const json& r, const char* hub, const char* channel) {
  return r.value("kind", "") == "channel" && r.value("hub", "") == hub && r.value("channel", "") == channel;
}

// The rules, as the player is told them.
struct Rules {
  int perLevel = 0, perBossLevel = 0, perExtraMoneyAd = 0;
  std::vector<std::string> arrows;  // regular arrows in unlock order (template names)
  std::vector<int> opensAt;         // won levels at which arrow 2, 3, ... opens
  std::vector<int> offerAt;         // won levels after which a skill is offered
  std::vector<int> tutorialAt;      // won levels whose next level runs a tutorial step (no legendary offer)
  struct Skill {
    int type;
    bool withArrow;
  };
  std::vector<Skill> skills;

  // The bonus shot pays 3, 4 or 5 times the level: beyond 75 from the centre, beyond 30, nearer.
  static int Multiplier(double x, double y) {
    const double d2 = x * x + y * y;
    return d2 > 75.0 * 75.0 ? 3 : d2 > 30.0 * 30.0 ? 4 : 5;
  }
  // The legendary strip: below 105 and from 525 the dragon, from 105 the demonic, from 315 the holy.
  static std::string Legendary(double x) {
    return x < 105.0 ? "Arrow_Dragon" : x < 315.0 ? "Arrow_Demonic" : x < 525.0 ? "Arrow_Holy" : "Arrow_Dragon";
  }
  static std::string PlacementOf(const std::string& arrow) {
    return arrow == "Arrow_Holy" ? "holy_arrow" : arrow == "Arrow_Demonic" ? "demonic_arrow" : "dragon_arrow";
  }
  static bool LegendaryOffer(int won) {
    for (int c : {5, 8, 12, 15, 19, 24})
      if (won == c) return true;
    return won > 24 && won % 4 == 0;
  }
  // Each regular arrow's skill.
  static int SkillOf(const std::string& arrow) {
    static const std::map<std::string, int> kSkills = {{"Arrow_Default", 1}, {"Arrow_Fire", 2},    {"Arrow_Ice", 3},
                                                       {"Arrow_Electro", 4}, {"Arrow_Tornado", 5}, {"Arrow_Magic", 6},
                                                       {"Arrow_Universe", 7}};
    auto it = kSkills.find(arrow);
    return it == kSkills.end() ? 0 : it->second;
  }
  std::set<std::string> OpenArrows(int won) const {
    std::set<std::string> open;
    for (size_t i = 0; i < arrows.size(); ++i)
      if (i < 2 || (i - 2 < opensAt.size() && won >= opensAt[i - 2])) open.insert(arrows[i]);
    return open;
  }
};

// The skill offers: the next skill of the list, or a declined one again when the list is used up
// or its next skill waits for its arrow; the arrow's own skill when an arrow opens with the win.
struct Skills {
  std::vector<int> active, skipped;

  std::optional<int> Offer(const Rules& rules, int won) {
    const bool listed = std::find(rules.offerAt.begin(), rules.offerAt.end(), won) != rules.offerAt.end();
    if (!listed && !(won % 4 == 3 && !rules.offerAt.empty() && won > rules.offerAt.back())) return std::nullopt;
    if (active.size() >= rules.skills.size()) return std::nullopt;
    auto has = [&](int type) {
      return std::any_of(rules.skills.begin(), rules.skills.end(),
                         [&](const Rules::Skill& s) { return s.type == type; });
    };
    std::optional<int> offered;
    const auto opened = std::find(rules.opensAt.begin(), rules.opensAt.end(), won);
    if (opened != rules.opensAt.end()) {
      const int skill = Rules::SkillOf(rules.arrows[static_cast<size_t>(opened - rules.opensAt.begin()) + 2]);
      if (!has(skill)) return std::nullopt;
      offered = skill;
    } else {
      const size_t n = active.size() + skipped.size();
      if (n < rules.skills.size() && !rules.skills[n].withArrow) {
        offered = rules.skills[n].type;
      } else {
        if (skipped.empty()) return std::nullopt;
        offered = skipped.front();
        skipped.erase(skipped.begin());
      }
    }
    skipped.push_back(*offered);
    return offered;
  }
  void Take(int skill) {
    skipped.erase(std::remove(skipped.begin(), skipped.end(), skill), skipped.end());
    if (std::find(active.begin(), active.end(), skill) == active.end()) active.push_back(skill);
  }
};

TEST(EconomyRun, ThirtyLevelsFromAFreshRecordEndWithWhatTheRulesGiveForTheBotsChoices) {
  Rules rules;
  const json level = Asset("LevelSettings.json"), arrows = Asset("ArrowSettings.json");
  rules.perLevel = level.at("MoneyPerDefaultLevel");
  rules.perBossLevel = level.at("MoneyPerBossLevel");
  rules.perExtraMoneyAd = level.at("MoneyPerReward");
  rules.arrows = arrows.at("ArrowsPrefabs").get<std::vector<std::string>>();
  rules.opensAt = arrows.at("ArrowsOpenLevels").get<std::vector<int>>();
  rules.offerAt = arrows.at("SkillUpgradeShowLevels").get<std::vector<int>>();
  rules.tutorialAt = Asset("TutorialSettings.json").at("tutorialLevels").get<std::vector<int>>();
  for (const json& s : arrows.at("SkillsData")) rules.skills.push_back({s.at("Type"), s.at("isOpenWithArrow")});

  const auto dir = runner_test::ScratchDir("run");
  const auto r = runner_test::RunQuiver("--headless --autoplay --levels 30 --seed 2 --data-dir '" +
                                            (dir / "data").string() + "' --trace '" + (dir / "t.jsonl").string() + "'",
                                        dir);
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;

  long long money = 0;
  int won = 0, levelReward = 0, bonus = 0, bonusShots = 0, bonusPaid = 0;
  bool bossLevel = false, running = false;
  Skills skills;
  std::vector<int> offers;  // skills on offer, waiting for the bot's answer
  int skillAnswers = 0, legendaryOffers = 0, legendaryWon = 0, purchases = 0;
  std::string legendaryAimed, legendaryNext, legendaryNow, onTheBow;
  std::vector<std::string> wrong;
  json saved;
  for (const std::string& line : runner_test::Lines(runner_test::ReadFile(dir / "t.jsonl"))) {
    const json rec = json::parse(line);
    const std::string kind = rec.value("kind", "");
    const std::string at = " (frame " + std::to_string(rec.value("frame", 0)) + ")";
    if (IsChannel(rec, "LevelFeature", "OnLevelSpawn")) {
      bossLevel = false;
      legendaryNext.clear();
      const bool lesson = std::find(rules.tutorialAt.begin(), rules.tutorialAt.end(), won) != rules.tutorialAt.end();
      if (Rules::LegendaryOffer(won) && !lesson) ++legendaryOffers;
    } else if (kind == "state") {
      const std::string state = rec.value("state", "");
      if (state == "Running" && !running) {
        running = true;
        legendaryNow = legendaryNext;
      } else if (state == "LevelComplete" || state == "LevelFailed") {
        running = false;
        if (state == "LevelComplete") {
          ++won;
          levelReward = bossLevel ? rules.perBossLevel : rules.perLevel;
          money += levelReward;
          if (std::optional<int> s = skills.Offer(rules, won)) offers.push_back(*s);
        }
      } else if (state == "Lobby") {
        running = false;
      }
    } else if (kind == "boss" && rec.value("event", "") == "walk") {
      bossLevel = true;
    } else if (kind == "bot" && rec.contains("action")) {
      const std::string action = rec.value("action", "");
      if (action == "bonus_shot") {
        ++bonusShots;
        bonus = Rules::Multiplier(rec.at("aim")[0].get<double>(), rec.at("aim")[1].get<double>()) * levelReward;
      } else if (action == "take_skill" || action == "decline_skill") {
        ++skillAnswers;
        if (offers.empty()) {
          wrong.push_back("the bot answered a skill offer the rules do not make" + at);
        } else {
          if (action == "take_skill") skills.Take(offers.front());
          offers.erase(offers.begin());
        }
      } else if (action == "legendary_shot") {
        legendaryAimed = Rules::Legendary(rec.at("strip").get<double>());
      } else if (action == "buy_bow") {
        // A bow bought with money: its price is in the record.
        const json price = rec.contains("price") ? rec["price"] : rec.contains("cost") ? rec["cost"] : json();
        if (!price.is_number_integer())
          wrong.push_back("a buy_bow record without its price" + at);
        else
          money -= price.get<long long>();
        ++purchases;
      }
    } else if (kind == "ad" && rec.value("event", "") == "result") {
      const std::string placement = rec.value("placement", "");
      const bool rewarded = rec.value("rewarded", false);
      if (placement == "x3_x5") {
        if (rewarded) {
          if (bonus == 0) wrong.push_back("a bonus shot paid that the bot did not take" + at);
          money += bonus;
          ++bonusPaid;
        }
        bonus = 0;
      } else if (placement == "shop_extra_money" && rewarded) {
        money += rules.perExtraMoneyAd;
      } else if (placement.find("upgrade") != std::string::npos && rewarded && !offers.empty()) {
        skills.Take(offers.front());  // a skill bought with an ad
        offers.erase(offers.begin());
      } else if (placement == "holy_arrow" || placement == "demonic_arrow" || placement == "dragon_arrow") {
        if (legendaryAimed.empty() || Rules::PlacementOf(legendaryAimed) != placement)
          wrong.push_back("the legendary ad " + placement + " is not for the arrow the strip stood on" + at);
        if (rewarded) {
          legendaryNext = legendaryAimed;
          ++legendaryWon;
        }
        legendaryAimed.clear();
      }
    } else if (IsChannel(rec, "BowFeature", "OnSubscribeArrow")) {
      onTheBow = rec["args"][0].get<std::string>();
    } else if (IsChannel(rec, "BowFeature", "OnShoot") && running) {
      // Every arrow loosed is one the level allows: the legendary arrow won for it, else an open one.
      const bool allowed = legendaryNow.empty() ? rules.OpenArrows(won).count(onTheBow) > 0 : onTheBow == legendaryNow;
      if (!allowed)
        wrong.push_back(onTheBow + " loosed at level " + std::to_string(won + 1) +
                        (legendaryNow.empty() ? "" : " (won: " + legendaryNow + ")") + at);
    } else if (kind == "save") {
      saved = rec.at("record");
    }
  }
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
  EXPECT_TRUE(offers.empty()) << "skill offers the bot never answered";
  ASSERT_TRUE(saved.is_object()) << "no record saved at the quit";
  EXPECT_EQ(won, 30);
  EXPECT_EQ(saved.value("completeLevelsCount", -1), 30);
  EXPECT_EQ(saved.value("earnerdMoneyCount", -1LL), money)
      << bonusPaid << " of " << bonusShots << " bonus shots paid, " << purchases << " purchases";
  EXPECT_EQ(saved.at("ActiveArrowSkills").get<std::vector<int>>(), skills.active);
  EXPECT_EQ(saved.at("SkippedArrowSkills").get<std::vector<int>>(), skills.skipped);
  EXPECT_GT(skillAnswers, 1);
  // A thrifty player: the bonus shot after most wins (when a rewarded ad is ready; every ad is
  // watched here, so every shot pays), and every legendary arrow offered, won.
  EXPECT_GT(bonusShots, 20);
  EXPECT_EQ(bonusPaid, bonusShots);
  EXPECT_GE(legendaryOffers, 4);
  EXPECT_EQ(legendaryWon, legendaryOffers);
  // The arrow saved on the bow is an open regular one: the last legendary arrow stayed in its level.
  const int loaded = saved.value("loadedArrowType", -1);
  EXPECT_TRUE(loaded >= 1 && loaded <= static_cast<int>(rules.arrows.size())) << loaded;
}

}  // namespace
