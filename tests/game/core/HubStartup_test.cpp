// Start-up of the hubs: the loads by key with their completion steps, the gate the level build
// awaits, failed loads, and the run state of the level hub.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Prefs.h"
#include "game/core/AnalyticsFeature.h"
#include "game/core/ArrowFeature.h"
#include "game/core/BowFeature.h"
#include "game/core/EnemyFeature.h"
#include "game/core/EnvFeature.h"
#include "game/core/GlobalSceneObject.h"
#include "game/core/LevelFeature.h"
#include "game/core/PlayerFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/SettingsReady.h"

namespace hubstartup {

// Stands in for the level builder: subscribes when it wakes, like any behaviour component, and
// on its first frame awaits the gate, then notes what the first OnLevelSpawn would find.
class GateProbe : public engine::Component {
  ENGINE_COMPONENT(GateProbe)
 public:
  std::vector<std::string> events;
  // Stays -1 until the coroutine gets past the gate, so a test that expects at least 1 also fails
  // when the gate never opens.
  int64_t gateFrame = -1;
  bool sawEnemy = false, sawEnv = false, sawArrow = false, sawBow = false, sawPlayer = false;

 protected:
  // Subscribing here works because Build adds every hub before anything wakes, so Find already has
  // them. Each handler appends a name, which makes events a record of both how often and in what
  // order the hubs raised.
  void Awake() override {
    auto* s = scene();
    s->Find<ArrowFeature>()->OnArrowSettingsLoaded.Subscribe(this, [this] { events.push_back("arrow"); });
    s->Find<EnvFeature>()->OnEnvSettingsLoaded.Subscribe(this, [this] { events.push_back("env"); });
    s->Find<PlayerFeature>()->OnPlayerLoaded.Subscribe(this, [this] { events.push_back("player"); });
  }
  // Waiting starts on the first frame and not in Awake. By then all the hubs under the root have
  // woken and their loads are tracked, so the gate can't be found open merely because a hub hadn't
  // registered yet.
  void Start() override { StartCoroutine(AwaitGate()); }

 private:
  engine::Routine AwaitGate() {
    // Everything after this line runs when the gate lets the coroutine go on. The pointers are
    // sampled right there, so the flags show what was stored at that moment, not what may have
    // arrived by the end of the test.
    co_await SettingsReady::Of(*scene()).Wait();
    gateFrame = engine::Time::frameCount;
    auto* s = scene();
    sawEnemy = s->Find<EnemyFeature>()->Settings != nullptr;
    sawEnv = s->Find<EnvFeature>()->Settings != nullptr;
    sawArrow = s->Find<ArrowFeature>()->Settings != nullptr;
    sawBow = s->Find<BowFeature>()->Settings != nullptr;
    // player is tested through its conversion to bool, unlike the Settings fields, which are
    // compared with nullptr.
    sawPlayer = static_cast<bool>(s->Find<PlayerFeature>()->player);
  }
};

}  // namespace hubstartup

namespace {

using hubstartup::GateProbe;
constexpr float kFrame = 1.0f / 60.0f;

// Each test works on a temporary copy of the settings files, so it can delete or rewrite them
// without touching the source assets. Asset state is static and shared between tests, which is why
// it is cleared both before and after.
class HubStartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    dir_ = std::filesystem::temp_directory_path() / ("quiver-hubs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    engine::Assets::ClearAll();
    // The shipped settings files, so the test also proves they read cleanly.
    for (const char* key : {"EnemySettings", "EnvSettings", "ArrowSettings", "BowSettings"})
      std::filesystem::copy_file(std::filesystem::path(QUIVER_SOURCE_ASSETS) / (std::string(key) + ".json"),
                                 dir_ / (std::string(key) + ".json"));
    engine::Assets::SetRoot(dir_.string());
    // The player comes from a template built in code, so no asset file is needed for it.
    // PlayerRefs is the component that the tests later search the scene for.
    engine::Assets::RegisterTemplate("Player", [](engine::SceneObject& root) { root.AddComponent<PlayerRefs>(); });
  }
  void TearDown() override {
    // The asset root is reset before the directory goes, so the static asset state doesn't keep
    // pointing at a deleted path.
    engine::Assets::ClearAll();
    engine::Assets::SetRoot("");
    std::filesystem::remove_all(dir_);
  }
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }

  // The hubs and the probe under one root that is activated at the end, as the scene assembly does.
  GateProbe* Build(engine::Scene& scene) {
    engine::SceneObject* root = scene.CreateObject("Game");
    // While the root is inactive, added components don't wake. Without this, each hub would start
    // its load as it was added, before its siblings and the probe existed.
    root->SetActive(false);
    root->AddChild("LevelFeature")->AddComponent<LevelFeature>();
    root->AddChild("EnemyFeature")->AddComponent<EnemyFeature>();
    root->AddChild("EnvFeature")->AddComponent<EnvFeature>();
    root->AddChild("ArrowFeature")->AddComponent<ArrowFeature>();
    root->AddChild("BowFeature")->AddComponent<BowFeature>();
    root->AddChild("PlayerFeature")->AddComponent<PlayerFeature>();
    // The probe goes in last, below the same root, so it wakes in the same activation as the hubs.
    GateProbe* probe = root->AddChild("LevelBuilder")->AddComponent<GateProbe>();
    // This one call wakes the whole tree. Callers get the probe back before any frame has run, and
    // can check the state between waking and loading.
    root->SetActive(true);
    return probe;
  }
  static void Run(engine::Scene& scene, int frames) {
    for (int i = 0; i < frames; ++i) scene.Tick(kFrame);
  }

  std::filesystem::path dir_;
};

TEST_F(HubStartupTest, EveryLoadCompletesWithItsStepsBeforeTheGateOpens) {
  engine::LogCapture log;
  engine::Scene scene;
  GateProbe* probe = Build(scene);
  auto* enemy = scene.Find<EnemyFeature>();
  auto* bow = scene.Find<BowFeature>();
  auto* player = scene.Find<PlayerFeature>();

  // Wake returns at once: nothing is stored yet, and every load is tracked.
  EXPECT_EQ(enemy->Settings, nullptr);
  EXPECT_FALSE(player->player);
  // The names follow the order in which Build adds the hubs. LevelFeature comes first there but
  // tracks no load, so five names stand for six hubs.
  EXPECT_EQ(SettingsReady::Of(scene).Tracked(),
            (std::vector<std::string>{"EnemySettings", "EnvSettings", "ArrowSettings", "BowSettings", "Player"}));
  EXPECT_FALSE(SettingsReady::Of(scene).AllDone());

  Run(scene, 6);
  // The build happened before any tick, so a frame count of at least 1 means that the gate opened
  // during the run.
  ASSERT_GE(probe->gateFrame, 1);
  EXPECT_TRUE(probe->sawEnemy && probe->sawEnv && probe->sawArrow && probe->sawBow && probe->sawPlayer);
  // Each event once, to a subscriber that subscribed in its own wake.
  EXPECT_EQ(probe->events, (std::vector<std::string>{"env", "arrow", "player"}));

  // These ids are filled in by the hubs themselves. Note that the enemy's Move is hashed from
  // "isWalk", while the bow's Move is hashed from "Move", so the two fields aren't
  // interchangeable.
  EXPECT_EQ(enemy->Move, engine::Animator::StringToHash("isWalk"));
  EXPECT_EQ(enemy->Attack, engine::Animator::StringToHash("Attack"));
  EXPECT_EQ(bow->Shoot, engine::Animator::StringToHash("Shoot"));
  EXPECT_EQ(bow->Reload, engine::Animator::StringToHash("Reload"));
  EXPECT_EQ(bow->Move, engine::Animator::StringToHash("Move"));
  EXPECT_NE(bow->Shoot, bow->Reload);

  // The player is one instance, a scene root, made from the "Player" template.
  ASSERT_TRUE(player->player);
  EXPECT_EQ(player->player->gameObject()->parent(), nullptr);
  // The search covers the whole scene, so a second copy made anywhere in it would be counted.
  EXPECT_EQ(scene.FindAll<PlayerRefs>().size(), 1u);

  // The shipped files read without a single complaint, and their values arrive.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
  EXPECT_EQ(enemy->Settings->EnemiePrebabKeys.size(), 4u);
  EXPECT_EQ(scene.Find<ArrowFeature>()->Settings->ArrowsPrefabs.size(), 7u);
  EXPECT_EQ(scene.Find<ArrowFeature>()->Settings->RewardedArrowTypes.back(), EnumArrowType::Demonic);
  EXPECT_EQ(bow->Settings->BowList.size(), 6u);
  // The value is a bit mask and not a layer number: bit 8 set, which is 256.
  EXPECT_EQ(scene.Find<EnvFeature>()->Settings->SkyLayer, 1u << 8);
}

TEST_F(HubStartupTest, CachedSettingsStillArriveOnALaterFrameThanTheWake) {
  // A second scene finds the assets cached; its subscribers must still hear the events.
  {
    // The inner block destroys this scene before the second one is built, so what carries over is
    // the static asset state and not any object or subscription.
    engine::Scene first;
    Build(first);
    Run(first, 4);
  }
  engine::Scene second;
  GateProbe* probe = Build(second);
  // Had a cached asset been delivered inside the wake, events would already hold names here. A hub
  // that raised at that point could miss subscribers that wake after it.
  EXPECT_TRUE(probe->events.empty());
  Run(second, 4);
  EXPECT_EQ(probe->events, (std::vector<std::string>{"env", "arrow", "player"}));
}

TEST_F(HubStartupTest, AFailedLoadIsLoggedLeavesTheFieldEmptyAndDoesNotHoldTheGate) {
  struct Case {
    const char* label;
    const char* text;  // nullptr: no file at all
    bool loads;
    // Each fragment must turn up in an error line. For the wrong type, both the file name and the
    // offending field are expected, so the log tells which value to correct.
    std::vector<std::string> logged;
  };
  const std::vector<Case> cases = {
      {"missing", nullptr, false, {"EnvSettings"}},
      {"unreadable", "{ \"GroundLayer\": 8, ", false, {"EnvSettings.json"}},
      {"not an object", "[1, 2]", false, {"EnvSettings.json"}},
      {"wrong type", R"({"BigTornadoScale": "big", "SkyLayer": 2})", false, {"EnvSettings.json", "BigTornadoScale"}},
      {"good", R"({"SkyLayer": 2})", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The cases share one asset cache, so a result from the previous case must be dropped or the
    // new file would not be read. Only the settings are cleared: the "Player" template is still
    // needed for the sawPlayer check below.
    engine::Assets::ClearSettingsCache();
    // The file from the previous case, or from SetUp on the first pass, is removed first. For
    // "missing" nothing is written in its place.
    std::filesystem::remove(dir_ / "EnvSettings.json");
    if (c.text) Write("EnvSettings.json", c.text);

    engine::LogCapture log;
    engine::Scene scene;
    GateProbe* probe = Build(scene);
    Run(scene, 6);
    auto* env = scene.Find<EnvFeature>();

    EXPECT_GE(probe->gateFrame, 1);  // the build goes on
    // sawEnv is left out because it depends on the case; the other four must arrive whatever
    // happened to this file.
    EXPECT_TRUE(probe->sawEnemy && probe->sawArrow && probe->sawBow && probe->sawPlayer);
    for (const std::string& fragment : c.logged) {
      EXPECT_TRUE(log.Contains(engine::LogLevel::Error, fragment)) << fragment;
    }
    if (c.loads) {
      ASSERT_NE(env->Settings, nullptr);
      // The good file holds a single key, so a settings file that leaves out the other fields
      // still loads and raises its event.
      EXPECT_EQ(env->Settings->SkyLayer, 2u);
      EXPECT_EQ(probe->events, (std::vector<std::string>{"env", "arrow", "player"}));
    } else {
      EXPECT_EQ(env->Settings, nullptr);
      EXPECT_EQ(probe->events, (std::vector<std::string>{"arrow", "player"}));  // no env event
    }
  }
}

TEST_F(HubStartupTest, AMissingPlayerTemplateIsLoggedAndThePlayerStaysEmpty) {
  // This drops the template that SetUp registered, so the player can't be made. The root is set
  // again so that the settings files are still found and the player is the one load that fails.
  engine::Assets::ClearAll();
  engine::Assets::SetRoot(dir_.string());
  engine::LogCapture log;
  engine::Scene scene;
  GateProbe* probe = Build(scene);
  Run(scene, 6);
  EXPECT_GE(probe->gateFrame, 1);
  EXPECT_FALSE(probe->sawPlayer);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Player"));
  // Settings events are unaffected, and no player event is raised for a player that doesn't exist.
  EXPECT_EQ(probe->events, (std::vector<std::string>{"env", "arrow"}));
}

TEST_F(HubStartupTest, GlobalObjectsAreMadeInOrderWithTheRecordLoadedFirst) {
  engine::Prefs::Close();
  // The stored count of 4 differs from the default of 0, so finding it later proves that the
  // record was read while the objects were being created.
  engine::Prefs::SetString("StoredData", R"({"dataVersion":1.0,"completeLevelsCount":4})");
  engine::Assets::RegisterTemplate("SaveAndLoadDataFeature",
                                   [](engine::SceneObject& root) { root.AddComponent<SaveAndLoadDataFeature>(); });
  engine::Assets::RegisterTemplate("AnalyticsFeature",
                                   [](engine::SceneObject& root) { root.AddComponent<AnalyticsFeature>(); });
  // An empty template is enough here, because only the object's name and position among the
  // children are checked.
  engine::Assets::RegisterTemplate("SociumInit", [](engine::SceneObject&) {});
  engine::LogCapture log;
  engine::Scene scene;
  auto* global = scene.CreateObject("Global")->AddComponent<GlobalSceneObject>();
  EXPECT_TRUE(global->gameObject()->children().empty());  // waking makes nothing
  // The children are read straight after this call, with no tick in between, so the objects and
  // the loaded record must be there when it returns.
  global->CreateGlobalObjects();

  std::vector<std::string> names;
  for (const auto& child : global->gameObject()->children()) names.push_back(child->name());
  // The children are in creation order, and the record's owner comes first so that objects made
  // after it can already read the loaded data. Skipped templates leave no placeholder.
  EXPECT_EQ(names, (std::vector<std::string>{"SaveAndLoadDataFeature", "AnalyticsFeature", "SociumInit"}));
  auto* save = scene.Find<SaveAndLoadDataFeature>();
  ASSERT_NE(save, nullptr);
  EXPECT_TRUE(save->dataLoaded);
  EXPECT_EQ(save->data.completeLevelsCount, 4);
  // The two templates that are not registered are named in error lines and skipped.
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "AudioFeature"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "TrackionObject"));
  engine::Prefs::Close();
}

TEST(LevelFeatureState, FirstFrameIsLobbyAndEveryChangeRaisesWithTheNewState) {
  engine::Scene scene;
  auto* level = scene.CreateObject("LevelFeature")->AddComponent<LevelFeature>();
  std::vector<EnumLevelState> seen;
  // The handler receives no argument and reads the state from the hub. It records the right values
  // only if ChangeState assigns the new state before it raises the event.
  level->OnStateChanged.Subscribe(level, [&] { seen.push_back(level->state); });
  EXPECT_EQ(level->state, EnumLevelState::None);

  // Until this tick the state is None, so a subscriber that registers before the first frame still
  // hears the move to Lobby.
  scene.Tick(kFrame);
  EXPECT_EQ(seen, std::vector<EnumLevelState>{EnumLevelState::Lobby});

  // The same state raises again; no transition is refused.
  level->ChangeState(EnumLevelState::Lobby);
  level->ChangeState(EnumLevelState::LevelFailed);
  level->ChangeState(EnumLevelState::Running);
  EXPECT_EQ(seen, (std::vector<EnumLevelState>{EnumLevelState::Lobby, EnumLevelState::Lobby,
                                               EnumLevelState::LevelFailed, EnumLevelState::Running}));
  scene.Tick(kFrame);
  // One change from the first frame and three made by hand give 4. A fifth would mean that a later
  // frame had forced the state back to Lobby.
  EXPECT_EQ(seen.size(), 4u);  // Lobby only on the first frame
}

TEST(HubChannels, NextStageHandlersRunInSubscriptionOrder) {
  engine::Scene scene;
  auto* enemies = scene.CreateObject("EnemyFeature")->AddComponent<EnemyFeature>();
  std::vector<std::string> order;
  enemies->OnNextStage.Subscribe(enemies, [&] { order.push_back("ActivateStageEnemy"); });
  enemies->OnNextStage.Subscribe(enemies, [&] { order.push_back("TryNextStage"); });
  enemies->OnNextStage.Subscribe(enemies, [&] { order.push_back("TryActivateBoss"); });
  // No frame is run, so the handlers are called inside Raise itself. The names pushed are plain
  // labels; what matters is that stage handlers that depend on each other can rely on the order in
  // which they subscribed.
  enemies->OnNextStage.Raise();
  EXPECT_EQ(order, (std::vector<std::string>{"ActivateStageEnemy", "TryNextStage", "TryActivateBoss"}));
}

}  // namespace
