/*
 * Checks how a level is chosen, built from its file and swapped for the next, using the level
 * components in a small scene. The fixture writes levels as JSON into a temporary asset folder and
 * lists their keys in the collection; the first frame, or a raise of OnNextLevelLoad, then starts
 * a build. A build can wait across frames for settings and templates while physics simulation is
 * off, and it ends in OnLevelSpawn or a logged error. The tests follow it through two event
 * counters, isSpawning() and the scene's roots.
 */
#include "game/level/LevelSpawnLogic.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "game/core/BossFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/SettingsReady.h"
#include "game/enemy/BossRefs.h"
#include "game/enemy/EnemyStageRefs.h"
#include "game/level/LevelGenerationLogic.h"
#include "game/level/LevelRefs.h"

namespace fs = std::filesystem;

namespace {

// No turn: glm::quat takes w first.
const glm::quat kIdentity(1, 0, 0, 0);

// A scene with the level hub, the boss hub and both level components, reading levels from a
// folder of its own.
class LevelBuild : public ::testing::Test {
 protected:
  // Both counters subscribe before any frame runs. The first Tick starts a build by itself, so a
  // later subscription would miss it and the counts would be one short.
  void SetUp() override {
    previousRoot_ = engine::Assets::root();
    // The test's name is part of the folder, so tests in one run don't read each other's levels.
    dir_ = fs::temp_directory_path() /
           ("quiver_levels_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_ / "Levels");
    engine::Assets::SetRoot(dir_.string());
    // The Lid child lets a test tell an object built from this template from an empty object that
    // was merely placed.
    engine::Assets::RegisterTemplate("LevelTest_Crate", [](engine::SceneObject& root) { root.AddChild("Lid"); });

    scene_ = std::make_unique<engine::Scene>();
    engine::SceneObject* hubs = scene_->CreateObject("Hubs");
    level_ = hubs->AddComponent<LevelFeature>();
    // The collection starts empty, with its default folder "Levels", which is where AddLevel
    // writes.
    level_->LevelCollection = std::make_shared<LevelCollection>();
    level_->Settings = std::make_shared<LevelSettings>();
    boss_ = hubs->AddComponent<BossFeature>();
    level_->OnStartSpawnNextlevel.Subscribe([this] { ++starts_; });
    level_->OnLevelSpawn.Subscribe([this] { ++spawns_; });
    engine::SceneObject* logic = scene_->CreateObject("LevelLogic");
    generation_ = logic->AddComponent<LevelGenerationLogic>();
    spawn_ = logic->AddComponent<LevelSpawnLogic>();
  }
  // The scene goes first, while its asset folder still exists. The physics switch and the asset
  // root outlive the scene, so they are reset for the next test. The error_code form of remove_all
  // keeps a failed clean-up from throwing.
  void TearDown() override {
    scene_.reset();
    engine::Physics::autoSimulation = true;
    engine::Assets::SetRoot(previousRoot_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Keys are played in the order they are added. The file is complete on disk when this returns,
  // because the temporary stream closes at the end of its statement.
  void AddLevel(const std::string& key, const LevelJsonObject& level) {
    std::ofstream(dir_ / "Levels" / (key + ".json")) << level.ToText();
    level_->LevelCollection->Levels.push_back(key);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene_->Tick(1.0f / 60.0f);
  }
  // Finds a live root by name, or gives null. A root already marked as destroyed is passed over,
  // even if the scene still lists it.
  engine::SceneObject* Root(const std::string& name) {
    for (const auto& r : scene_->roots())
      if (r->name() == name && !r->isDestroyed()) return r.get();
    return nullptr;
  }

  // A level with a three-point path, one piece of scenery, two camps holding one and two objects,
  // and a finish. Nearly every pose is different, so a swapped or misread field shows up as a
  // wrong number.
  static LevelJsonObject TwoCamps(int index) {
    LevelJsonObject l;
    l.LevelIndex = index;
    l.PathPoints.emplace_back(0, glm::vec3(0, 0, 0));
    l.PathPoints.emplace_back(2, glm::vec3(0, 0, 30), glm::vec3(0, 0, -5), glm::vec3(1, 0, 8));
    // Kind 5 is unknown and becomes a corner. Its control points of 9 must then be dropped, which
    // the hierarchy test sees as a controlFirst of zero.
    l.PathPoints.emplace_back(5, glm::vec3(5, 0, 60), glm::vec3(9, 9, 9), glm::vec3(9, 9, 9));
    l.PathRotation = CustomRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    l.EnvParentLocalPosition = CustomPosition(glm::vec3(0, -1, 0));
    l.EnvPrefabs.emplace_back("LevelTest_Crate", glm::vec3(10, 0, 10), kIdentity, glm::vec3(2.0f));
    Camp a({0, 0, 0}, kIdentity);
    a.AddPrefab("LevelTest_Crate", {3, 0, 15}, kIdentity, glm::vec3(1.0f));
    Camp b({0, 0, 30}, glm::angleAxis(glm::radians(20.0f), glm::vec3(0, 1, 0)));
    b.LocalPosition = CustomPosition(glm::vec3(99, 99, 99));  // the editor's copy is never used
    b.AddPrefab("LevelTest_Crate", {-3, 0, 15}, kIdentity, glm::vec3(1.0f));
    b.AddPrefab("LevelTest_Crate", {3, 0, 18}, kIdentity, glm::vec3(1.0f));
    l.EnemiesCamps = {a, b};
    l.FinishCamp = Camp({5, 0, 60}, kIdentity);
    return l;
  }

  fs::path dir_;
  std::string previousRoot_;
  std::unique_ptr<engine::Scene> scene_;
  LevelFeature* level_ = nullptr;
  BossFeature* boss_ = nullptr;
  LevelGenerationLogic* generation_ = nullptr;
  LevelSpawnLogic* spawn_ = nullptr;
  int starts_ = 0, spawns_ = 0;
};

}  // namespace

// ChooseLevelIndex takes the number of completed levels and the size of the collection, and gives
// an index into it, or -1 when the collection is empty. A negative completed count is treated as
// 0.
TEST(LevelChoice, PlaysInOrderThenLoopsFromTheSixthAndNeverFailsOnSmallCollections) {
  struct Case {
    int completed, count, expected;
  };
  // Past the end, the larger collections repeat from index 5: 34 of 20 gives 5 + (34 - 20) % 15 =
  // 19, and 35 gives 5 + 15 % 15 = 5. With six levels just the last one repeats. With five or
  // fewer the index is completed % count, so 6 of 5 gives 1.
  const Case cases[] = {
      {0, 20, 0}, {19, 20, 19}, {20, 20, 5}, {21, 20, 6}, {34, 20, 19}, {35, 20, 5},  // the worked example
      {6, 6, 5},  {7, 6, 5},    {30, 30, 5}, {5, 5, 0},   {6, 5, 1},    {12, 3, 0},
      {0, 1, 0},  {4, 1, 0},  // five or fewer: again in order
      {0, 0, -1}, {-3, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.completed) + " of " + std::to_string(c.count));
    EXPECT_EQ(LevelSpawnLogic::ChooseLevelIndex(c.completed, c.count), c.expected);
  }
}

TEST_F(LevelBuild, FirstFrameBuildsTheFirstLevelWithItsWholeHierarchy) {
  AddLevel("L_one", TwoCamps(7));
  AddLevel("L_two", TwoCamps(8));
  bool physicsOffDuringBuild = false;
  level_->OnLevelSpawn.Subscribe(
      [&] { EXPECT_TRUE(engine::Physics::autoSimulation) << "physics back on before the spawn"; });
  // One frame starts the build but doesn't finish it, as the crate template still has to load.
  // That is the moment to see physics off; the next five frames let the build end.
  Frames(1);
  physicsOffDuringBuild = !engine::Physics::autoSimulation;
  Frames(5);
  EXPECT_TRUE(physicsOffDuringBuild);
  EXPECT_TRUE(engine::Physics::autoSimulation);
  EXPECT_EQ(starts_, 1);  // raised even though no level existed
  EXPECT_EQ(spawns_, 1);
  EXPECT_TRUE(level_->isLevelSpawn);
  EXPECT_EQ(level_->MoneyPerLevel, level_->Settings->MoneyPerDefaultLevel);

  engine::SceneObject* root = Root("L_one");
  ASSERT_NE(root, nullptr);
  LevelRefs* refs = root->GetComponent<LevelRefs>();
  ASSERT_NE(refs, nullptr);
  // The hub must point at the refs of the new root, since other code reaches the level through it.
  EXPECT_EQ(level_->level.get(), refs);
  EXPECT_EQ(refs->levelIndex, 7);

  // Children in build order: Path, Env, the camps in file order, the finish.
  ASSERT_EQ(root->childCount(), 5);
  const char* names[] = {"Path", "Env", "EnemyCamp", "EnemyCamp", "FinishCamp"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(root->child(i)->name(), names[i]);
  // Two enemy camps and the finish: the finish is a stage too.
  EXPECT_EQ(root->GetComponentsInChildren<EnemyStageRefs>().size(), 3u);

  // The path: points as written, kinds mapped (5 reads as a corner), turned by PathRotation.
  ASSERT_TRUE(refs->path);
  const engine::Spline& path = *refs->path;
  ASSERT_EQ(path.pointCount(), 3u);
  EXPECT_EQ(path.point(1).control, engine::SplineControlType::BezierIndependent);
  EXPECT_EQ(path.point(1).controlSecond, glm::vec3(1, 0, 8));
  EXPECT_EQ(path.point(2).control, engine::SplineControlType::Absent);
  EXPECT_EQ(path.point(2).controlFirst, glm::vec3(0.0f));
  // The argument is a distance along the path, not a fraction: 0.5 lies half a unit from the start
  // of a path about 60 units long. The first stretch is straight, so the expected point is exact
  // apart from rounding.
  const glm::vec3 p = refs->path->PositionAt(0.5f);
  EXPECT_NEAR(p.x, 0.5f, 1e-3f);  // local +Z runs along world +X
  EXPECT_NEAR(p.z, 0.0f, 1e-3f);

  // Scenery under Env, camps placed by their flat keys, objects by their own pose.
  engine::SceneObject* env = root->child(1);
  EXPECT_EQ(env->transform().localPosition(), glm::vec3(0, -1, 0));
  ASSERT_EQ(env->childCount(), 1);
  EXPECT_EQ(env->child(0)->transform().localPosition(), glm::vec3(10, 0, 10));
  EXPECT_EQ(env->child(0)->transform().localScale(), glm::vec3(2.0f));
  // Shows that the template's own content was built, not just a posed object.
  EXPECT_NE(env->child(0)->Find("Lid"), nullptr);
  engine::SceneObject* second = root->child(3);
  // Camp b also carries a nested position of 99 on each axis; 30 shows that it was ignored.
  EXPECT_EQ(second->transform().localPosition(), glm::vec3(0, 0, 30));
  EXPECT_NEAR(second->transform().localEulerAngles().y, 20.0f, 0.02f);  // files keep 4 decimals
  ASSERT_EQ(second->childCount(), 2);
  EXPECT_EQ(second->child(1)->transform().localPosition(), glm::vec3(3, 0, 18));
  EXPECT_EQ(root->child(4)->transform().localPosition(), glm::vec3(5, 0, 60));
}

TEST_F(LevelBuild, NextLevelReplacesTheOldRootAndRequestsDuringABuildAreQueued) {
  AddLevel("L_one", TwoCamps(1));
  Frames(6);
  ASSERT_NE(Root("L_one"), nullptr);

  // Hold the build at its first wait (a settings load still running), then ask three times:
  // one build runs, the other requests make one more after it.
  auto holdState = std::make_shared<engine::TaskState>();
  // Without this unfinished task the requests would not overlap: the templates are cached by now,
  // so each raise would complete its build before returning.
  SettingsReady::Of(*scene_).Track("held", engine::Task(holdState));
  level_->OnNextLevelLoad.Raise();
  level_->OnNextLevelLoad.Raise();
  level_->OnNextLevelLoad.Raise();
  Frames(3);
  EXPECT_TRUE(spawn_->isSpawning());
  // One start from the first frame and one from the first raise. The other two requests have not
  // started anything yet.
  EXPECT_EQ(starts_, 2);
  EXPECT_EQ(spawns_, 1);
  // Marking the task done releases the waiting build. It spawns, then the single queued build
  // runs, which brings starts and spawns to 3 and not 4.
  holdState->done = true;
  Frames(6);
  EXPECT_FALSE(spawn_->isSpawning());
  EXPECT_EQ(starts_, 3);
  EXPECT_EQ(spawns_, 3);
  int roots = 0;
  // Counts by name without the destroyed check that Root() makes, so an old root still listed by
  // the scene would fail the test as well.
  for (const auto& r : scene_->roots()) roots += r->name() == "L_one" ? 1 : 0;
  EXPECT_EQ(roots, 1) << "every build destroys the level before it";
  EXPECT_EQ(level_->level->gameObject(), Root("L_one"));
}

TEST_F(LevelBuild, ABossLevelPaysTheBossReward) {
  AddLevel("L_boss", TwoCamps(5));
  engine::SceneObject* bossObject = scene_->CreateObject("TheBoss");
  BossRefs* bossRefs = bossObject->AddComponent<BossRefs>();
  // The boss becomes known during the spawn event, so the reward has to be settled after the
  // subscribers have run; settled earlier, it would find no boss. TwoCamps doesn't set IsBoss, so
  // the boss object is what this test relies on.
  level_->OnLevelSpawn.Subscribe([&] { boss_->boss = bossRefs; });  // as the boss set-up does
  Frames(6);
  EXPECT_EQ(level_->MoneyPerLevel, level_->Settings->MoneyPerBossLevel);
}

TEST_F(LevelBuild, AFailedBuildIsLoggedRestoresPhysicsAndCanBeTriedAgain) {
  LevelJsonObject broken = TwoCamps(2);
  // The file itself reads well; the failure comes later, from a template key that was not
  // registered. This exercises the clean-up of a build that is already under way.
  broken.EnemiesCamps[1].AddPrefab("LevelTest_Missing", {0, 0, 20}, kIdentity, glm::vec3(1.0f));
  AddLevel("L_broken", broken);
  engine::LogCapture log;
  Frames(6);
  EXPECT_EQ(spawns_, 0);
  EXPECT_TRUE(engine::Physics::autoSimulation);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Levels/L_broken"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "LevelTest_Missing"));
  EXPECT_EQ(Root("L_broken"), nullptr) << "the half-built level is removed";
  EXPECT_FALSE(spawn_->isSpawning());

  // Not JSON at all.
  std::ofstream(dir_ / "Levels" / "L_broken.json") << "{ \"LevelIndex\": ";
  // Without clearing, the check below would be met by the error of the first failure.
  log.Clear();
  level_->OnNextLevelLoad.Raise();
  Frames(4);
  EXPECT_EQ(spawns_, 0);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Levels/L_broken"));

  // Fixed on disk: trying again builds it.
  std::ofstream(dir_ / "Levels" / "L_broken.json") << TwoCamps(2).ToText();
  // The same request event serves as the retry. It works because the failed builds left
  // isSpawning() false; otherwise it would just be queued.
  level_->OnNextLevelLoad.Raise();
  Frames(6);
  EXPECT_EQ(spawns_, 1);
  EXPECT_NE(Root("L_broken"), nullptr);
}

// This small scene builds a level without camps, whereas RefusedLevelTest expects the full game
// scene to refuse one. The finish stage is made even though the level sets no FinishCamp.
TEST_F(LevelBuild, ALevelWithoutCampsStillGetsItsFinishStage) {
  LevelJsonObject empty;
  empty.PathPoints.emplace_back(0, glm::vec3(0.0f));
  AddLevel("L_empty", empty);
  Frames(4);
  engine::SceneObject* root = Root("L_empty");
  ASSERT_NE(root, nullptr);
  auto stages = root->GetComponentsInChildren<EnemyStageRefs>();
  ASSERT_EQ(stages.size(), 1u);
  EXPECT_EQ(stages[0]->gameObject()->name(), "FinishCamp");
}

TEST_F(LevelBuild, ALevelOfCachedTemplatesIsBuiltWithinTheRequest) {
  AddLevel("L_one", TwoCamps(1));
  // The first build needs these frames to load the crate template, and leaves it cached for the
  // second.
  Frames(6);
  ASSERT_EQ(spawns_, 1);
  // Every template is cached now: the whole rebuild runs inside the request, no frame needed.
  level_->OnNextLevelLoad.Raise();
  EXPECT_EQ(spawns_, 2);
  EXPECT_FALSE(spawn_->isSpawning());
  EXPECT_TRUE(engine::Physics::autoSimulation);
}

TEST_F(LevelBuild, HostileLevelFilesAreRefusedWithTheFileAndTheProblemAndNothingHangs) {
  // Starts from a level that is known to build and changes one thing, so a refusal can be put down
  // to that edit.
  auto withCamp = [](const std::function<void(nlohmann::json&)>& edit) {
    nlohmann::json j = TwoCamps(2).ToJson();
    edit(j);
    return j.dump();
  };
  struct Case {
    const char* label;
    std::string text;
    std::string expected;
  };
  // The numbers fail at different steps. 1e400 overflows a double, 1e10 is above the int limit of
  // 2147483647, and 1e300 is above the float limit of about 3.4e38, so these are reported as
  // fields. 1e30 fits a float and has to be caught by a range check on the pose. The padded text
  // is valid JSON of just over 5242880 bytes, so its size alone is at fault; the nested one is
  // about 120000 bytes and passes the size limit.
  const Case cases[] = {
      {"a number no double holds", R"({"LevelIndex": 1e400, "PathPoints": []})", "field 'LevelIndex'"},
      {"an index no int holds", withCamp([](nlohmann::json& j) { j["LevelIndex"] = 1e10; }),
       "field 'LevelIndex' should be a whole number"},
      {"an enemy beyond any float", withCamp([](nlohmann::json& j) {
         j["EnemiesCamps"][0]["Prefabs"][0]["LocalPosition"]["LocalPositionX"] = 1e300;
       }),
       "EnemiesCamps[0].Prefabs[0].LocalPosition.LocalPositionX"},
      {"an enemy far away", withCamp([](nlohmann::json& j) {
         j["EnemiesCamps"][1]["Prefabs"][1]["LocalPosition"]["LocalPositionX"] = 1e30;
       }),
       "EnemiesCamps[1].Prefabs[1]: position"},
      {"a scale of 1e30", withCamp([](nlohmann::json& j) { j["EnvPrefabs"][0]["LocalScale"]["LocalScaleY"] = 1e30; }),
       "EnvPrefabs[0]: scale"},
      {"a camp turned by 1e30", withCamp([](nlohmann::json& j) { j["EnemiesCamps"][1]["LocalRotationY"] = 1e30; }),
       "EnemiesCamps[1]: rotation"},
      {"10,000 objects in a camp", withCamp([](nlohmann::json& j) {
         nlohmann::json& prefabs = j["EnemiesCamps"][0]["Prefabs"];
         // A copy, because a reference into the array would be left dangling when push_back moves
         // the elements.
         const nlohmann::json one = prefabs[0];
         for (int i = 0; i < 10000; ++i) prefabs.push_back(one);
       }),
       "EnemiesCamps[0].Prefabs: holds 10001 objects"},
      {"larger than a level may be", "{\"LevelIndex\": 1, \"pad\": \"" + std::string(5u * 1024u * 1024u, ' ') + "\"}",
       "larger than the 4194304 bytes"},
      {"nested 60,000 deep", "{\"PathPoints\": " + std::string(60000, '[') + std::string(60000, ']') + "}",
       "nest deeper than 64"},
  };
  // A good level is built first, so the first case also shows that the level in play is gone after
  // a refused request.
  AddLevel("L_hostile", TwoCamps(2));
  Frames(6);
  ASSERT_EQ(spawns_, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::ofstream(dir_ / "Levels" / "L_hostile.json", std::ios::trunc) << c.text;
    // A new capture for each case, so an error from the case before can't satisfy the checks.
    engine::LogCapture log;
    const int spawnsBefore = spawns_;
    level_->OnNextLevelLoad.Raise();
    Frames(4);
    EXPECT_EQ(spawns_, spawnsBefore);
    EXPECT_FALSE(spawn_->isSpawning()) << "the build ended, so Retry can start another";
    EXPECT_TRUE(engine::Physics::autoSimulation);
    EXPECT_EQ(Root("L_hostile"), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Levels/L_hostile")) << c.label;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.expected))
        << (log.lines().empty() ? "no log line" : log.lines().back().message);
  }
}

TEST_F(LevelBuild, TemplatesNotYetBuiltAreLoadedTogetherAndPlacedInTheirOrder) {
  // Eight templates no level has used yet: loaded one after another they took a frame each.
  const std::string prefix = "LevelTest_Fresh" + std::to_string(::testing::UnitTest::GetInstance()->random_seed());
  // Keeps the path and the finish of TwoCamps but refills its lists: three templates go to the
  // scenery and five to a single camp.
  LevelJsonObject l = TwoCamps(3);
  l.EnvPrefabs.clear();
  l.EnemiesCamps.resize(1);
  l.EnemiesCamps[0].Prefabs.clear();
  for (int i = 0; i < 8; ++i) {
    const std::string key = prefix + "_" + std::to_string(i);
    engine::Assets::RegisterTemplate(key, [](engine::SceneObject& root) { root.AddChild("Part"); });
    if (i < 3)
      l.EnvPrefabs.emplace_back(key, glm::vec3(static_cast<float>(i), 0, 0), kIdentity, glm::vec3(1.0f));
    else
      l.EnemiesCamps[0].AddPrefab(key, {static_cast<float>(i), 0, 0}, kIdentity, glm::vec3(1.0f));
  }
  // Nine objects from eight templates: the repeat must give a second object, not be merged with
  // the first.
  l.EnemiesCamps[0].AddPrefab(prefix + "_0", {9, 0, 0}, kIdentity, glm::vec3(1.0f));  // a repeat
  AddLevel("L_fresh", l);
  // This is the limit that proves the loads overlap; at one frame for each template, three frames
  // would not be enough.
  Frames(3);
  ASSERT_EQ(spawns_, 1) << "a level of eight new templates is built in three frames";
  engine::SceneObject* root = Root("L_fresh");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->childCount(), 4);  // Path, Env, the camp, the finish
  // Each list in its file order (each copy stands at x = its template's number, the repeat at 9).
  engine::SceneObject* env = root->child(1);
  engine::SceneObject* camp = root->child(2);
  ASSERT_EQ(env->childCount(), 3);
  ASSERT_EQ(camp->childCount(), 6);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(env->child(i)->transform().localPosition().x, static_cast<float>(i));
  // The camp's first five children stand at x = 3 to 7, and the sixth, the repeat, at 9.
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(camp->child(i)->transform().localPosition().x, static_cast<float>(i < 5 ? i + 3 : 9));
  // The repeated template brings its content along as well.
  EXPECT_NE(camp->child(5)->Find("Part"), nullptr);
}
