/*
 * Checks how level JSON becomes a LevelJsonObject and how ToText turns one back into JSON. Most
 * tests pass a short literal text to FromText, which returns an empty optional when the text can't
 * be used as a level, and otherwise a record whose absent or unusable fields hold their defaults.
 * The round trip test goes the other way: it builds a level with the tool constructors and
 * compares what FromText gives back. The last test covers LevelCollection and LevelSettings, which
 * are read through JsonReader.
 */
#include "game/level/LevelJsonObject.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/level/LevelCollection.h"
#include "game/level/LevelRefs.h"
#include "game/level/LevelSettings.h"

namespace {

// Fails the calling test if the text is refused, then hands back a default level, so the checks
// that follow report mismatches instead of reading an empty optional.
LevelJsonObject Read(const std::string& text) {
  auto level = LevelJsonObject::FromText(text, "Levels/test");
  EXPECT_TRUE(level.has_value());
  return level.value_or(LevelJsonObject{});
}

}  // namespace

TEST(LevelJsonObject, ControlTypeOutsideTheThreeKindsReadsAsCorner) {
  struct Case {
    const char* value;
    int expected;
  };
  // The kinds run from 0 to 2, so -1 and 3 are the first values past both ends.
  const Case cases[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"5", 0}, {"-1", 0}, {"3", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The value is pasted in as a bare JSON number, so -1 arrives as a number and not as a string.
    LevelJsonObject level = Read(std::string(R"({"PathPoints":[{"ControlType":)") + c.value +
                                 R"(,"PositionWorldZ":4,"ControlFirstWorldX":1}]})");
    ASSERT_EQ(level.PathPoints.size(), 1u);
    EXPECT_EQ(level.PathPoints[0].ControlType, c.expected);
    EXPECT_FLOAT_EQ(level.PathPoints[0].PositionWorldZ, 4.0f);
    EXPECT_FLOAT_EQ(level.PathPoints[0].ControlFirstWorldX, 1.0f);  // kept; the builder ignores it for corners
  }
}

TEST(LevelJsonObject, CampsArePlacedByTheFlatKeysNotTheNestedCopy) {
  LevelJsonObject level = Read(R"({
    "EnemiesCamps": [{
      "LocalPosition": {"LocalPositionX": 100, "LocalPositionY": 100, "LocalPositionZ": 100},
      "LocalRotation": {"LocalRotationX": 0, "LocalRotationY": 1, "LocalRotationZ": 0, "LocalRotationW": 0},
      "LocalPositionX": 1, "LocalPositionY": 2, "LocalPositionZ": 3,
      "LocalRotationX": 0, "LocalRotationY": 0, "LocalRotationZ": 0, "LocalRotationW": 1,
      "Prefabs": [{"Name": "Enemy_Default",
                   "LocalPosition": {"LocalPositionX": 0.5, "LocalPositionY": 0, "LocalPositionZ": 14},
                   "LocalRotation": {"LocalRotationX": 0, "LocalRotationY": 0, "LocalRotationZ": 0, "LocalRotationW": 1},
                   "LocalScale": {"LocalScaleX": 2, "LocalScaleY": 2, "LocalScaleZ": 2}}]
    }],
    "FinishCamp": {"LocalPositionZ": 50}
  })");
  ASSERT_EQ(level.EnemiesCamps.size(), 1u);
  const Camp& camp = level.EnemiesCamps[0];
  // The nested copy says 100 on each axis, so a reader that preferred it would give (100, 100,
  // 100) here.
  EXPECT_EQ(camp.GetPosition(), glm::vec3(1, 2, 3));
  // glm::quat takes w first, so this is the unturned rotation of the flat keys; the nested copy,
  // with Y = 1 and W = 0, is a half turn about Y.
  EXPECT_EQ(camp.GetRotation(), glm::quat(1, 0, 0, 0));
  EXPECT_EQ(camp.LocalPosition.GetPosition(), glm::vec3(0.0f));  // the nested copy is not read
  ASSERT_EQ(camp.Prefabs.size(), 1u);
  EXPECT_EQ(camp.Prefabs[0].Name, "Enemy_Default");
  EXPECT_EQ(camp.Prefabs[0].LocalPosition.GetPosition(), glm::vec3(0.5f, 0, 14));
  EXPECT_EQ(camp.Prefabs[0].LocalScale.GetScale(), glm::vec3(2.0f));
  // X and Y are absent from FinishCamp and read as 0 beside the Z that is given.
  EXPECT_EQ(level.FinishCamp.GetPosition(), glm::vec3(0, 0, 50));
  EXPECT_TRUE(level.FinishCamp.Prefabs.empty());
}

TEST(LevelJsonObject, AbsentKeysKeepTheDefaults) {
  LevelJsonObject level = Read(R"({"LevelIndex": 7, "IsBoss": true,
                                   "EnvPrefabs": [{"Name": "Tree_1"}]})");
  EXPECT_EQ(level.LevelIndex, 7);
  EXPECT_TRUE(level.IsBoss);
  EXPECT_TRUE(level.PathPoints.empty());
  EXPECT_TRUE(level.EnemiesCamps.empty());
  EXPECT_EQ(level.PathRotation.GetRotation(), glm::quat(1, 0, 0, 0));
  EXPECT_EQ(level.EnvParentLocalPosition.GetPosition(), glm::vec3(0.0f));
  EXPECT_TRUE(level.FinishCamp.Prefabs.empty());
  ASSERT_EQ(level.EnvPrefabs.size(), 1u);
  // A placed object without a pose stands at its parent's origin, unrotated, at unit scale.
  EXPECT_EQ(level.EnvPrefabs[0].LocalPosition.GetPosition(), glm::vec3(0.0f));
  EXPECT_EQ(level.EnvPrefabs[0].LocalRotation.GetRotation(), glm::quat(1, 0, 0, 0));
  EXPECT_EQ(level.EnvPrefabs[0].LocalScale.GetScale(), glm::vec3(1.0f));
}

TEST(LevelJsonObject, BrokenFilesAreLoggedWithTheFileAndNeverThrow) {
  engine::LogCapture log;
  std::string error;
  // The text stops after a comma, so parsing itself fails. The file name must reach both the
  // caller's error string and the log.
  EXPECT_FALSE(LevelJsonObject::FromText("{\"LevelIndex\": 3,", "Levels/broken", &error).has_value());
  EXPECT_NE(error.find("Levels/broken"), std::string::npos);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Levels/broken"));

  // This is valid JSON, but a level has to be an object at the top.
  EXPECT_FALSE(LevelJsonObject::FromText("[1, 2]", "Levels/array", &error).has_value());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Levels/array"));

  // A wrong type is one field's problem: logged with its path, the rest still reads.
  log.Clear();
  int fieldErrors = 0;
  auto level = LevelJsonObject::FromText(R"({"LevelIndex": "three", "IsBoss": true,
      "EnemiesCamps": [{"LocalPositionZ": "far", "Prefabs": []}]})",
                                         "Levels/typo", &error, &fieldErrors);
  ASSERT_TRUE(level.has_value());
  // One error for LevelIndex given as text and one for the camp's LocalPositionZ. The good IsBoss
  // between them is still read, and the camp stays in the list.
  EXPECT_EQ(fieldErrors, 2);
  EXPECT_EQ(level->LevelIndex, 0);
  EXPECT_TRUE(level->IsBoss);
  ASSERT_EQ(level->EnemiesCamps.size(), 1u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "LevelIndex"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "EnemiesCamps[0].LocalPositionZ"));
}

TEST(LevelJsonObject, ToolConstructorsWriteWhatTheGameReadsBack) {
  const glm::quat turn = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0));
  Camp camp({4, 0, 20}, turn);
  EXPECT_EQ(camp.LocalPosition.GetPosition(), camp.GetPosition());  // both forms set
  // The dot product of two unit quaternions is 1 when they are the same rotation, which allows for
  // rounding where == would not.
  EXPECT_NEAR(glm::dot(camp.LocalRotation.GetRotation(), camp.GetRotation()), 1.0f, 1e-6f);
  EXPECT_TRUE(camp.Prefabs.empty());
  camp.AddPrefab("Barrel", {2, 0, 15}, glm::quat(1, 0, 0, 0), {1.5f, 1.5f, 1.5f});

  LevelJsonObject level;
  level.LevelIndex = 12;
  level.PathPoints.emplace_back(0, glm::vec3(0, 0, 0));
  level.PathPoints.emplace_back(1, glm::vec3(0, 0, 30), glm::vec3(0, 0, -6), glm::vec3(0, 0, 6));
  level.PathPoints.emplace_back(7, glm::vec3(5, 0, 60));  // an unknown kind is stored as a corner
  level.EnemiesCamps.push_back(camp);
  level.FinishCamp = Camp({5, 0, 60}, glm::quat(1, 0, 0, 0));

  auto back = LevelJsonObject::FromText(level.ToText(), "roundtrip");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->LevelIndex, 12);
  ASSERT_EQ(back->PathPoints.size(), 3u);
  EXPECT_EQ(back->PathPoints[1].ControlType, 1);
  EXPECT_EQ(back->PathPoints[1].GetControlSecond(), glm::vec3(0, 0, 6));
  EXPECT_EQ(back->PathPoints[2].ControlType, 0);
  ASSERT_EQ(back->EnemiesCamps.size(), 1u);
  EXPECT_EQ(back->EnemiesCamps[0].GetPosition(), glm::vec3(4, 0, 20));
  // The tolerance is wider than before the round trip because the text keeps four decimals: the
  // half angle of 15 degrees is stored as about 0.2588 and 0.9659.
  EXPECT_NEAR(glm::dot(back->EnemiesCamps[0].GetRotation(), turn), 1.0f, 1e-4f);
  ASSERT_EQ(back->EnemiesCamps[0].Prefabs.size(), 1u);
  EXPECT_EQ(back->EnemiesCamps[0].Prefabs[0].LocalScale.GetScale(), glm::vec3(1.5f));
  // Three flat position keys and four flat rotation keys. Camps are placed by these, so a writer
  // that dropped one would leave that value at its default when read back.
  EXPECT_EQ(CountFlatCampKeys(level.ToJson()["EnemiesCamps"][0]), 7);
}

TEST(LevelSettingsAssets, CollectionAndMoneyDefaultsAndReading) {
  LevelCollection empty;
  EXPECT_EQ(empty.Folder, "Levels");
  EXPECT_EQ(empty.CountLevelSkipAfterLoop, 1);
  EXPECT_FALSE(empty.IsTestMode);
  EXPECT_EQ(empty.PathOf("Level_01"), "Levels/Level_01");

  const auto json = nlohmann::json::parse(R"({"Folder": "Other", "Levels": ["a", "b"]})");
  LevelCollection c;
  ASSERT_TRUE(engine::JsonReader::ReadRecord(json, "LevelCollection.json", c));
  EXPECT_EQ(c.Folder, "Other");
  EXPECT_EQ(c.Levels, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(c.CountLevelSkipAfterLoop, 1);

  LevelSettings s;
  ASSERT_TRUE(
      engine::JsonReader::ReadRecord(nlohmann::json::parse(R"({"MoneyPerBossLevel": 400})"), "LevelSettings.json", s));
  EXPECT_EQ(s.MoneyPerBossLevel, 400);
  // Compared with a fresh LevelSettings and not with a number, so changing the default doesn't
  // break this check.
  EXPECT_EQ(s.MoneyPerDefaultLevel, LevelSettings{}.MoneyPerDefaultLevel);
}
