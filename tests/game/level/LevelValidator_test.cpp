/*
 * Builds one small level that passes, spoils a copy of it in one respect per case and looks in the
 * report for the text that case should cause. Levels are edited as structs but validated as JSON
 * through ToJson, so a few cases can also damage the JSON itself. Errors make ok() false; advice
 * sits in the same issue list and leaves ok() true. The cases address camps and prefabs by index
 * and count on GoodLevel's positions, so reordering or moving anything there changes what they
 * test.
 */
#include "game/level/LevelValidator.h"

#include <gtest/gtest.h>

#include <functional>

#include "game/level/LevelJsonObject.h"

namespace {

// The match is exact: a name that gets nullopt, such as "Tree_99", is what the report calls an
// unknown template.
std::optional<LevelTemplateRole> Roles(const std::string& key) {
  if (key == "StopPosition") return LevelTemplateRole::StopPosition;
  if (key == "Enemy") return LevelTemplateRole::Enemy;
  if (key == "Boss") return LevelTemplateRole::Boss;
  if (key == "Princess") return LevelTemplateRole::Princess;
  if (key == "Tree") return LevelTemplateRole::Scenery;
  return std::nullopt;
}

// glm takes w first, so this is no rotation.
const glm::quat kIdentity(1, 0, 0, 0);
const glm::vec3 kOne(1.0f);

// A straight road north, two camps: the first fought from the start, the second from a stop at
// z = 40; the finish stop at z = 80.
LevelJsonObject GoodLevel() {
  LevelJsonObject level;
  level.LevelIndex = 3;
  level.PathPoints.emplace_back(0, glm::vec3(0, 0, 0));
  // Both handles lie along z, so the curve stays straight and the path length is simply 88.
  level.PathPoints.emplace_back(1, glm::vec3(0, 0, 40), glm::vec3(0, 0, -10), glm::vec3(0, 0, 10));
  level.PathPoints.emplace_back(0, glm::vec3(0, 0, 88));
  Camp first({0, 0, 0}, kIdentity);
  // Three units beside the road: at x = 0.3 the same enemy would count as standing on the path.
  first.AddPrefab("Enemy", {3, 0, 16}, kIdentity, kOne);
  Camp second({0, 0, 40}, kIdentity);
  // The stop goes in first, so in this camp Prefabs[0] is the stop and Prefabs[1] the enemy.
  // Positions are local to the camp: the enemy's z of 18 is 58 in the level.
  second.AddPrefab("StopPosition", {0, 0, 0}, kIdentity, kOne);
  second.AddPrefab("Enemy", {-3, 0, 18}, kIdentity, kOne);
  level.EnemiesCamps = {first, second};
  level.FinishCamp = Camp({0, 0, 80}, kIdentity);
  // This second stop balances the count: two enemy camps need two stops, one in the second camp
  // and one here.
  level.FinishCamp.AddPrefab("StopPosition", {0, 0, 0}, kIdentity, kOne);
  level.EnvPrefabs.emplace_back("Tree", glm::vec3(-12, 0, 30), kIdentity, kOne);
  return level;
}

LevelReport Check(const LevelJsonObject& level) {
  return LevelValidator(Roles).ValidateJson(level.ToJson(), "Levels/test");
}

// Only issues of the requested severity count, so a rule reported as advice fails a case that
// expects an error. Message and place are joined, so a fragment may come from either.
bool Mentions(const LevelReport& r, const std::string& fragment, bool error = true) {
  for (const LevelIssue& i : r.issues)
    if (i.error == error && (i.message + " " + i.where).find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(LevelValidator, AWellFormedLevelPassesWithItsFigures) {
  const LevelReport r = Check(GoodLevel());
  // Stricter than ok(): advice would fail this too.
  EXPECT_TRUE(r.issues.empty()) << r.ToText();
  EXPECT_EQ(r.enemyCamps, 2);
  EXPECT_EQ(r.enemies, 2);
  EXPECT_EQ(r.stopPositions, 2);
  EXPECT_NEAR(r.pathLength, 88.0f, 0.5f);
  EXPECT_NE(r.ToText().find("Levels/test: OK"), std::string::npos);
}

TEST(LevelValidator, EachBrokenRuleIsAnErrorNamingThePlace) {
  struct Case {
    const char* name;
    std::function<void(LevelJsonObject&)> spoil;
    const char* expected;  // a fragment of the error or of its place
  };
  const Case cases[] = {
      {"stop missing", [](LevelJsonObject& l) { l.FinishCamp.Prefabs.clear(); }, "1 stop positions for 2 enemy camps"},
      {"stop at the start",
       [](LevelJsonObject& l) {
         // The first camp is at the origin, so this stop lies at z = 1, one unit from where the
         // path starts.
         l.EnemiesCamps[0].AddPrefab("StopPosition", {0, 0, 1}, kIdentity, kOne);
       },
       "would begin inside it"},
      {"stop off the road",
       [](LevelJsonObject& l) {
         // The road runs along x = 0, so this moves the stop six units sideways.
         l.EnemiesCamps[1].Prefabs[0].LocalPosition = CustomPosition({6, 0, 0});
       },
       "off the path"},
      {"first camp empty", [](LevelJsonObject& l) { l.EnemiesCamps[0].Prefabs.clear(); }, "first camp holds no enemy"},
      {"enemy behind",
       [](LevelJsonObject& l) {
         // The camp is at z = 40, so the enemy lands at z = 34 while the player fights from the
         // stop at 40.
         l.EnemiesCamps[1].Prefabs[1].LocalPosition = CustomPosition({-3, 0, -6});
       },
       "behind the player"},
      {"enemy on the road",
       [](LevelJsonObject& l) {
         l.EnemiesCamps[0].Prefabs[0].LocalPosition = CustomPosition({0.3f, 0, 16});
       },
       "stands on the path"},
      {"unknown template", [](LevelJsonObject& l) { l.EnvPrefabs[0].Name = "Tree_99"; }, "unknown template 'Tree_99'"},
      {"enemy in the scenery", [](LevelJsonObject& l) { l.EnvPrefabs[0].Name = "Enemy"; }, "EnvPrefabs[0]"},
      {"boss level without boss", [](LevelJsonObject& l) { l.IsBoss = true; }, "exactly one boss"},
      {"boss not in the last camp",
       [](LevelJsonObject& l) {
         // With the flag set and one boss present, only the boss's camp is wrong.
         l.IsBoss = true;
         l.EnemiesCamps[0].AddPrefab("Boss", {4, 0, 22}, kIdentity, kOne);
       },
       "boss belongs in the last enemy camp"},
      {"boss without the flag",
       [](LevelJsonObject& l) {
         l.EnemiesCamps[1].AddPrefab("Boss", {4, 0, 24}, kIdentity, kOne);
       },
       "IsBoss is false"},
      {"no camps",
       [](LevelJsonObject& l) {
         // The second camp's stop goes with the camps; clearing the finish as well leaves no
         // stops, so the counts agree at zero and only the lack of camps remains.
         l.EnemiesCamps.clear();
         l.FinishCamp.Prefabs.clear();
       },
       "no enemy camps"},
      {"no path", [](LevelJsonObject& l) { l.PathPoints.resize(1); }, "at least two points"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh level each time keeps one case's damage out of the next.
    LevelJsonObject level = GoodLevel();
    c.spoil(level);
    const LevelReport r = Check(level);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(Mentions(r, c.expected)) << r.ToText();
  }
}

TEST(LevelValidator, FileProblemsBecomeErrorsNotCrashes) {
  const LevelValidator v(Roles);
  EXPECT_TRUE(Mentions(v.ValidateText("{ \"LevelIndex\": ", "Levels/cut"), "Levels/cut"));

  // A camp without the flat pose keys is placed at the origin by the game: an error.
  nlohmann::json json = GoodLevel().ToJson();
  // A flat pose is three position and four rotation keys, so erasing one leaves 6 of 7.
  json["EnemiesCamps"][1].erase("LocalPositionZ");
  EXPECT_TRUE(Mentions(v.ValidateJson(json, "Levels/flat"), "6 of the 7 flat pose keys"));

  json = GoodLevel().ToJson();
  json["EnemiesCamps"][0]["Prefabs"][0]["Name"] = 42;
  const LevelReport typed = v.ValidateJson(json, "Levels/typed");
  EXPECT_TRUE(Mentions(typed, "Name")) << typed.ToText();
}

TEST(LevelValidator, BossLevelsAndDesignAdvice) {
  LevelJsonObject level = GoodLevel();
  level.IsBoss = true;
  level.EnemiesCamps[1].AddPrefab("Boss", {4, 0, 26}, kIdentity, kOne);
  LevelReport r = Check(level);
  EXPECT_TRUE(r.ok()) << r.ToText();
  EXPECT_TRUE(Mentions(r, "without a princess", false));
  level.FinishCamp.AddPrefab("Princess", {4, 0, 8}, kIdentity, kOne);
  // The princess removes the advice, so nothing at all may be left in the report.
  r = Check(level);
  EXPECT_TRUE(r.issues.empty()) << r.ToText();

  // Too far to reach comfortably is advice, not an error.
  level.EnemiesCamps[0].Prefabs[0].LocalPosition = CustomPosition({3, 0, 33});
  r = Check(level);
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(Mentions(r, "advised", false));
}

TEST(LevelValidator, PathRotationAndCampTurnsAreApplied) {
  // The same level turned a quarter to the right, path and camps alike, still passes; turning
  // only the path moves every stop off it.
  LevelJsonObject level = GoodLevel();
  // A quarter turn about y takes +z to +x, so the second camp moves from (0, 0, 40) to (40, 0, 0).
  const glm::quat turn = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  level.PathRotation = CustomRotation(turn);
  for (Camp& c : level.EnemiesCamps)
    c = [&] {
      // Both the camp's position and its rotation are turned; the prefabs are copied unchanged
      // because their positions are local and follow the camp.
      Camp turned(turn * c.GetPosition(), turn);
      turned.Prefabs = c.Prefabs;
      return turned;
    }();
  Camp finish(turn * level.FinishCamp.GetPosition(), turn);
  finish.Prefabs = level.FinishCamp.Prefabs;
  level.FinishCamp = finish;
  EXPECT_TRUE(Check(level).issues.empty()) << Check(level).ToText();

  LevelJsonObject pathOnly = GoodLevel();
  // The road now runs along x while the stops stay at z = 40 and z = 80, far to its side.
  pathOnly.PathRotation = CustomRotation(turn);
  EXPECT_TRUE(Mentions(Check(pathOnly), "off the path"));
}

TEST(LevelValidator, LevelsBeyondWhatAFrameCanCarryAreErrors) {
  auto edited = [](const std::function<void(LevelJsonObject&)>& edit) {
    LevelJsonObject level = GoodLevel();
    edit(level);
    return level.ToJson();
  };
  struct Case {
    const char* label;
    nlohmann::json json;
    const char* expected;
  };
  const Case cases[] = {
      {"an enemy at x = 1e30",
       edited([](LevelJsonObject& l) { l.EnemiesCamps[1].Prefabs[1].LocalPosition.LocalPositionX = 1e30f; }),
       "EnemiesCamps[1].Prefabs[1]: position ("},
      {"a camp at z = -1e7", edited([](LevelJsonObject& l) { l.EnemiesCamps[1].LocalPositionZ = -1e7f; }),
       "EnemiesCamps[1]: position"},
      {"a path point far away", edited([](LevelJsonObject& l) { l.PathPoints[2].PositionWorldX = 6000.0f; }),
       "PathPoints[2]: position"},
      {"a handle far away", edited([](LevelJsonObject& l) { l.PathPoints[1].ControlSecondWorldZ = 1e9f; }),
       "PathPoints[1] second handle: position"},
      {"a scale of 1e30", edited([](LevelJsonObject& l) { l.EnvPrefabs[0].LocalScale.LocalScaleX = 1e30f; }),
       "EnvPrefabs[0]: scale"},
      {"a scale of 0", edited([](LevelJsonObject& l) { l.EnemiesCamps[0].Prefabs[0].LocalScale.LocalScaleZ = 0.0f; }),
       "EnemiesCamps[0].Prefabs[0]: scale"},
      {"a rotation of 1e20", edited([](LevelJsonObject& l) { l.PathRotation.LocalRotationW = 1e20f; }),
       "PathRotation: rotation"},
      {"10,000 enemies in one camp", edited([](LevelJsonObject& l) {
         // These join the enemy already in the camp, hence 10001 in the message.
         for (int i = 0; i < 10000; ++i) l.EnemiesCamps[0].AddPrefab("Enemy", {3, 0, 16}, kIdentity, kOne);
       }),
       "EnemiesCamps[0].Prefabs: holds 10001 objects, more than the 64"},
      {"250 enemies over five camps", edited([](LevelJsonObject& l) {
         // Fifty per camp stays under the limit of 64, so the total is what breaks: 5 * 50 plus
         // the original two is 252.
         for (int k = 0; k < 5; ++k) {
           Camp c({0, 0, 40}, kIdentity);
           for (int i = 0; i < 50; ++i) c.AddPrefab("Enemy", {-3, 0, 18}, kIdentity, kOne);
           l.EnemiesCamps.push_back(c);
         }
       }),
       "holds 252 enemies, more than the 200"},
      {"100 camps", edited([](LevelJsonObject& l) { l.EnemiesCamps.resize(100, l.EnemiesCamps[1]); }),
       "EnemiesCamps: holds 100 enemy camps"},
      {"5,000 scenery pieces", edited([](LevelJsonObject& l) { l.EnvPrefabs.resize(5000, l.EnvPrefabs[0]); }),
       "EnvPrefabs: holds 5000 scenery pieces"},
      {"an enemy at x = 1e300",
       [] {
         // Written into the JSON because the struct's float field could not hold 1e300. The 1e30
         // above fits a float and fails the position range instead.
         nlohmann::json j = GoodLevel().ToJson();
         j["EnemiesCamps"][1]["Prefabs"][1]["LocalPosition"]["LocalPositionX"] = 1e300;
         return j;
       }(),
       "field 'EnemiesCamps[1].Prefabs[1].LocalPosition.LocalPositionX' should be a number a float can hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const LevelReport r = LevelValidator(Roles).ValidateJson(c.json, "Levels/test");
    EXPECT_FALSE(r.ok());
    // Searches the full text, not Mentions, because these fragments put the place before the
    // message and Mentions joins them the other way round.
    EXPECT_NE(r.ToText().find(c.expected), std::string::npos) << r.ToText();
    // Without the roles the same limits hold.
    EXPECT_FALSE(LevelValidator(nullptr).ValidateJson(c.json, "Levels/test").ok());
  }
  // Shows that the failures above come from the limits and not from the absent role function.
  EXPECT_TRUE(LevelValidator(nullptr).ValidateJson(GoodLevel().ToJson(), "Levels/test").ok());
}
