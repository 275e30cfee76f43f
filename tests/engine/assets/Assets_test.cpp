/*
 * Exercises the asset store through files written to a temporary directory: key checking, settings
 * read into a struct, raw text and object templates. The store is global, so the fixture clears it
 * and points its root at the directory before each test, and clears it again afterwards.
 * Asynchronous loads finish during Scene.Tick, while the synchronous calls return at once.
 * Failures are observed as empty results together with messages caught by a LogCapture, which has
 * to exist before the load that logs them.
 */
#include "engine/assets/Assets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace {

// The initial values matter: a field absent from the JSON keeps them, which the tests tell apart
// from values that were read.
struct Tuning {
  float speed = 1.5f;
  int count = 3;
  std::string prefab = "Enemy";
  std::vector<int> levels;
  glm::vec3 offset{0, 1, 0};
};

// LoadSettings finds this function by overload on Tuning, since nothing registers it. The names
// given here are the ones that appear in error messages.
void ReadJson(engine::JsonReader& r, Tuning& t) {
  r.Field("speed", t.speed);
  r.Field("count", t.count);
  r.Field("prefab", t.prefab);
  r.Field("levels", t.levels);
  r.Field("offset", t.offset);
}

class AssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's
    // directories.
    dir_ = std::filesystem::temp_directory_path() / ("quiver-assets-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "Levels");
    engine::Assets::ClearAll();
    engine::Assets::SetRoot(dir_.string());
  }
  void TearDown() override {
    // The cache and the root are reset before the directory goes, so the next test starts without
    // settings or paths from this one.
    engine::Assets::ClearAll();
    engine::Assets::SetRoot("");
    std::filesystem::remove_all(dir_);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before a load
  // follows. Subdirectories must already exist; SetUp makes Levels.
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }
  std::filesystem::path dir_;
};

// Two dots are refused as a whole path segment only, so "a..b" passes while "Levels/../../x" does
// not. Backslashes and empty keys are refused too.
TEST(AssetKeys, RefusesAbsoluteAndParentPaths) {
  struct Case {
    const char* key;
    bool valid;
  } cases[] = {
      {"EnemySettings", true}, {"Levels/Level_1", true},  {"a..b", true},       {"", false},  {"/etc/passwd", false},
      {"../secret", false},    {"Levels/../../x", false}, {"Levels\\x", false}, {"..", false}};
  for (const Case& c : cases) EXPECT_EQ(engine::Assets::IsValidKey(c.key), c.valid) << c.key;
}

TEST_F(AssetsTest, SettingsLoadCompletesOnALaterFrameThenAtOnceFromCache) {
  Write("Tuning.json", R"({"speed": 4.0, "count": 7, "levels": [1, 2], "offset": {"x": 2}, "unknown": true})");
  engine::Scene scene;
  auto req = engine::Assets::LoadSettingsAsync<Tuning>("Tuning");
  // A first load must not complete inside the call, even for a small file; the tick lets it
  // finish.
  EXPECT_FALSE(req.IsDone());
  scene.Tick(1.0f / 60);
  ASSERT_TRUE(req.IsDone());
  ASSERT_TRUE(req.ok());
  EXPECT_FLOAT_EQ(req.get()->speed, 4.0f);
  EXPECT_EQ(req.get()->count, 7);
  EXPECT_EQ(req.get()->prefab, "Enemy");  // absent: default kept
  EXPECT_EQ(req.get()->levels, (std::vector<int>{1, 2}));
  // The file gives x alone, so y and z keep their defaults: (0, 1, 0) becomes (2, 1, 0). The
  // unknown key in the same file does not fail the load.
  EXPECT_EQ(req.get()->offset, glm::vec3(2, 1, 0));
  auto again = engine::Assets::LoadSettingsAsync<Tuning>("Tuning");
  EXPECT_TRUE(again.IsDone());
  // Same pointer, not just equal values: callers with the same key share one object.
  EXPECT_EQ(again.get(), req.get());
}

TEST_F(AssetsTest, WrongTypedFieldNamesFileAndFieldAndFailsTheLoad) {
  Write("Tuning.json", R"({"speed": "fast", "count": 2, "levels": [1, "x"]})");
  engine::Scene scene;
  engine::LogCapture log;
  auto req = engine::Assets::LoadSettingsAsync<Tuning>("Tuning");
  scene.Tick(1.0f / 60);
  EXPECT_TRUE(req.IsDone());
  EXPECT_FALSE(req.ok());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Tuning.json: field 'speed'"));
  // Reading goes on after the first wrong field, so one load reports both, and list elements are
  // named by their index. The load as a whole still fails.
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Tuning.json: field 'levels[1]'"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "settings 'Tuning' not loaded (2 wrong fields)"));
}

TEST_F(AssetsTest, MissingOrBrokenSettingsFailWithTheFileNamed) {
  Write("Broken.json", "{\"speed\": 1,\n  oops }");
  engine::Scene scene;
  engine::LogCapture log;
  auto missing = engine::Assets::LoadSettingsAsync<Tuning>("Missing");
  auto broken = engine::Assets::LoadSettingsAsync<Tuning>("Broken");
  auto refused = engine::Assets::LoadSettingsAsync<Tuning>("../Tuning");
  scene.Tick(1.0f / 60);
  for (auto* r : {&missing, &broken, &refused}) {
    EXPECT_TRUE(r->IsDone());
    EXPECT_FALSE(r->ok());
  }
  EXPECT_TRUE(log.Contains("Missing.json: cannot be opened"));
  EXPECT_TRUE(log.Contains("Broken.json: invalid JSON at line 2"));
  EXPECT_TRUE(log.Contains("refused settings key '../Tuning'"));
}

TEST_F(AssetsTest, HostileSettingsFilesFailTheLoadNamingTheFileAndNeverThrow) {
  struct Case {
    const char* label;
    std::string text;
    std::string expected;
  };
  // The numbers sit just past different limits: 1e400 overflows a double, 1e300 fits a double but
  // not a float, and 2147483648 is one more than the largest int. Column 11 is where the number
  // starts in {"speed": 1e400}. The last text exceeds 5 MiB against a limit of 4 MiB.
  const Case cases[] = {
      {"a number no double holds", R"({"speed": 1e400})",
       "Hostile.json: invalid JSON at line 1, column 11, field 'speed'"},
      {"its negative in a list", R"({"levels": [1, -1e400]})", "field 'levels[1]'"},
      {"60,000 nested arrays", R"({"x": )" + std::string(60000, '[') + std::string(60000, ']') + "}",
       "nest deeper than 64"},
      {"an int field given 1e10", R"({"count": 1e10})", "field 'count' should be a whole number from"},
      {"an int field given 2^31", R"({"count": 2147483648})", "field 'count'"},
      {"a float field given 1e300", R"({"speed": 1e300})", "field 'speed' should be a number a float can hold"},
      {"a vector given 1e300", R"({"offset": {"y": -1e300}})", "field 'offset.y'"},
      {"larger than any settings file", "{\"prefab\": \"" + std::string(5u * 1024u * 1024u, 'x') + "\"}",
       "larger than the 4194304 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // All cases use the same key, so the cache is emptied to make each one read its own text.
    engine::Assets::ClearSettingsCache();
    Write("Hostile.json", c.text);
    engine::LogCapture log;
    std::shared_ptr<Tuning> loaded;
    EXPECT_NO_THROW(loaded = engine::Assets::LoadSettings<Tuning>("Hostile"));
    EXPECT_EQ(loaded, nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.expected))
        << (log.lines().empty() ? "" : log.lines()[0].message);
  }
}

TEST_F(AssetsTest, OverridesMergeOverTheFile) {
  Write("Tuning.json", R"({"speed": 4.0, "count": 7})");
  // Overrides are keyed by settings name and then by field, and are set before the load. They
  // replace single fields: count goes from 7 to 9 while speed still comes from the file.
  engine::Assets::SetOverrides({{"Tuning", {{"count", 9}}}});
  auto t = engine::Assets::LoadSettings<Tuning>("Tuning");
  ASSERT_TRUE(t);
  EXPECT_FLOAT_EQ(t->speed, 4.0f);
  EXPECT_EQ(t->count, 9);
}

TEST_F(AssetsTest, TextByPathWithOrWithoutExtension) {
  Write("Levels/Level_1.json", "{\"LevelIndex\": 1}");
  EXPECT_EQ(engine::Assets::LoadText("Levels/Level_1").value_or(""), "{\"LevelIndex\": 1}");
  EXPECT_TRUE(engine::Assets::LoadText("Levels/Level_1.json").has_value());
  engine::LogCapture log;
  EXPECT_FALSE(engine::Assets::LoadText("Levels/../../etc/passwd").has_value());
  EXPECT_FALSE(engine::Assets::LoadText("Levels/Nope").has_value());
  // One error for the refused path and one for the file that is not there; the two successful
  // loads came before the capture.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
}

TEST_F(AssetsTest, TemplatesAreBuiltOnceAndChangesReachLaterCopies) {
  int builds = 0;
  engine::Assets::RegisterTemplate("Crate", [&builds](engine::SceneObject& root) {
    ++builds;
    root.AddChild("Lid");
  });
  engine::Scene scene;
  auto req = engine::Assets::LoadTemplateAsync("Crate");
  scene.Tick(1.0f / 60);
  ASSERT_TRUE(req.ok());
  engine::SceneObject* t = engine::Assets::GetTemplate("Crate");
  // Both ways of asking return the same object, and the builder has run once for the two of them.
  EXPECT_EQ(t, req.get());
  EXPECT_EQ(builds, 1);
  // This changes the shared template itself and not a copy, so anything instantiated from it
  // afterwards has the label too.
  t->AddChild("Label");
  engine::SceneObject* copy = scene.Instantiate(*t);
  EXPECT_NE(copy->Find("Label"), nullptr);
  engine::LogCapture log;
  EXPECT_EQ(engine::Assets::GetTemplate("Nope"), nullptr);
  EXPECT_TRUE(log.Contains("unknown template 'Nope'"));
}

}  // namespace
