// Every shipped level passes the level tool's checks, and the collection lists them all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "content/GameScene.h"
#include "content/scenery/KnownTemplates.h"
#include "engine/assets/Assets.h"
#include "game/level/LevelCollection.h"
#include "game/level/LevelJsonObject.h"
#include "game/level/LevelValidator.h"

namespace fs = std::filesystem;

namespace {

// Checks the level data of the source tree in-process. Collection() reads the list, and each key
// in it leads to a text that goes through LevelValidator and then LevelJsonObject. Position in the
// list matters, as it gives the level number a report must carry. The last test compares the known
// template keys with what RegisterTemplates() registers.
const fs::path kAssets = QUIVER_SOURCE_ASSETS;

// A file that cannot be opened gives an empty string and no failure here; the callers' checks have
// to catch it.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

LevelCollection Collection() {
  LevelCollection c;
  auto json = engine::JsonReader::ParseText(ReadAll(kAssets / "LevelCollection.json"), "LevelCollection.json");
  // A failed read marks the test as failed but still returns c, so callers may get an empty list.
  EXPECT_TRUE(json && engine::JsonReader::ReadRecord(*json, "LevelCollection.json", c));
  return c;
}

}  // namespace

TEST(ShippedLevels, CollectionListsEveryLevelFileOnceInPlayOrder) {
  const LevelCollection c = Collection();
  EXPECT_EQ(c.Folder, "Levels");
  ASSERT_GE(c.Levels.size(), 30u);
  // The set drops repeats, so a smaller size reveals a duplicate. The loop then looks for files on
  // disk that the list lacks.
  std::set<std::string> keys(c.Levels.begin(), c.Levels.end());
  EXPECT_EQ(keys.size(), c.Levels.size()) << "a key is listed twice";
  for (const auto& entry : fs::directory_iterator(kAssets / c.Folder))
    if (entry.path().extension() == ".json") {
      EXPECT_TRUE(keys.count(entry.path().stem().string())) << entry.path();
    }
}

TEST(ShippedLevels, EveryLevelPassesTheChecksAndTheRampHolds) {
  const LevelCollection c = Collection();
  const LevelValidator validator([](const std::string& key) { return content::RoleOfLevelTemplate(key); });
  int previousCamps = 0;
  for (size_t i = 0; i < c.Levels.size(); ++i) {
    const std::string name = c.PathOf(c.Levels[i]);
    SCOPED_TRACE(name);
    const std::string text = ReadAll(kAssets / (name + ".json"));
    const LevelReport report = validator.ValidateText(text, name);
    EXPECT_TRUE(report.issues.empty()) << report.ToText();

    // Index 4 is level 5, the first boss level.
    const int number = static_cast<int>(i) + 1;
    EXPECT_EQ(report.levelIndex, number);
    EXPECT_EQ(report.isBoss, number % 5 == 0) << "every fifth level is a boss level";
    if (number <= 3) {
      EXPECT_LE(report.enemies, 2 * report.enemyCamps) << "the first levels stay gentle";
    }
    // After a level with 4 camps, 3 pass (3 + 1 >= 4) and 2 fail. Starting from 0 lets any first
    // level through.
    EXPECT_GE(report.enemyCamps + 1, previousCamps) << "camps never drop by more than one";
    previousCamps = report.enemyCamps;

    // The builder reads the same text without a complaint.
    int fieldErrors = -1;
    auto level = LevelJsonObject::FromText(text, name, nullptr, &fieldErrors);
    ASSERT_TRUE(level.has_value());
    EXPECT_EQ(fieldErrors, 0);
  }
}

TEST(ShippedLevels, EveryTemplateKeyTheLevelsMayNameIsOneTheGameRegisters) {
  content::RegisterTemplates();
  for (const content::KnownTemplate& t : content::kKnownLevelTemplates) {
    SCOPED_TRACE(t.key);
    EXPECT_TRUE(engine::Assets::HasTemplate(t.key));
    EXPECT_NE(engine::Assets::GetTemplate(t.key), nullptr);
  }
}
