// The arrow buttons of the real game scene: which kinds are open for a completed-level count,
// pressing a button loads its kind and moves the glow behind it, a locked button refuses,
// skills switch on the template flag (later arrows carry it, the button shows its badge) and
// saved skills are applied at start. Also the runner's select_arrow step.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ArrowVerbs.h"
#include "app/GameSession.h"
#include "app/RunContext.h"
#include "app/Scenario.h"
#include "app/ScenarioVerbs.h"
#include "engine/assets/Assets.h"
#include "engine/core/Scene.h"
#include "engine/ui/UiPathRegistry.h"
#include "game/core/ArrowFeature.h"
#include "game/core/BowFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/TutorialFeature.h"
#include "game/core/UIFeature.h"
#include "game/core/VibroFeature.h"
#include "game/level/PlayViewRefs.h"
#include "game/weapon/ArrowRefs.h"
#include "game/weapon/ArrowSelectButtonRefs.h"
#include "game/weapon/ArrowSettings.h"

namespace {

// Length of one simulated frame in seconds. The budgets given to TickUntil are divided by it, so
// 5.0f allows about 300 ticks however fast the machine runs.
constexpr float kFrame = 1.0f / 60.0f;
using nlohmann::json;

// Plays the real game scene through its UI paths. StartGame builds the session and hooks the
// counters up to the game's events; a test then presses buttons through Click and compares the
// counters, the button objects and the loaded arrow. The raw pointers are looked up again by each
// StartGame, so none should be kept across a session end.
class ArrowSelectTest : public ::testing::Test {
 protected:
  // Starts the game with a saved record holding these fields (a fresh player for an empty one)
  // and runs it up to the first level spawn.
  void StartGame(const json& fields) {
    app::Scenario scenario;
    // The given fields are copied in last, so a test could even override dataVersion.
    scenario.record = json::object();
    scenario.record["dataVersion"] = 1.0;
    for (auto& [k, v] : fields.items()) scenario.record[k] = v;
    std::string error;
    // The ASSERT macros return from the function they stand in, which is why this helper is void
    // and leaves its results in members.
    ASSERT_TRUE(session_.Begin("", 11, &scenario, error)) << error;
    scene_ = &session_.BuildScene();
    // The tutorial's steps hold the arrow buttons where they teach a kind.
    scene_->Find<TutorialFeature>()->isShowTutor = false;
    level_ = scene_->Find<LevelFeature>();
    ui_ = scene_->Find<UIFeature>();
    bow_ = scene_->Find<BowFeature>();
    arrows_ = scene_->Find<ArrowFeature>();
    save_ = scene_->Find<SaveAndLoadDataFeature>();
    vibro_ = scene_->Find<VibroFeature>();
    ASSERT_TRUE(level_ && ui_ && bow_ && arrows_ && save_ && vibro_);
    // The handlers are attached before the first tick below, so the spawn that TickUntil waits for
    // is counted.
    level_->OnLevelSpawn.Subscribe([this] { ++spawns_; });
    bow_->OnChangeArrowType.Subscribe([this](EnumArrowType t) { changes_.push_back(t); });
    vibro_->OnVibrateLight.Subscribe([this] { ++vibrations_; });
    ASSERT_TRUE(TickUntil([&] { return spawns_ >= 1; }, 10.0f));
    ASSERT_TRUE(arrows_->Settings);
    view_ = ui_->playView.get();
    ASSERT_TRUE(view_);
  }
  // The unlock test also ends its sessions itself, so after its last case End runs a second time
  // here and has to tolerate that.
  void TearDown() override { session_.End(); }

  // Checks the condition before each tick and once more after the last. A condition that already
  // holds costs no tick, and one met by the final tick still counts.
  bool TickUntil(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
      if (done()) return true;
      scene_->Tick(kFrame);
    }
    return done();
  }
  // Ticks one frame even when the press is refused, so a test can also see that nothing followed
  // from it. The reason is handed out through why when the caller passes one.
  bool Click(const std::string& path, std::string* why = nullptr) {
    std::string error;
    const bool ok = engine::UiPathRegistry::Click(path, error);
    if (why) *why = error;
    scene_->Tick(kFrame);
    return ok;
  }
  void StartRun() { ASSERT_TRUE(Click("lobbyView.StartButton")); }

  // Gives null when no button has this kind. Callers here dereference the result directly, so they
  // ask only for kinds that the view lists.
  ArrowSelectButtonRefs* Button(EnumArrowType t) {
    for (auto& b : view_->SelectButtons)
      if (b && b->type == t) return b.get();
    return nullptr;
  }
  static std::string PathOf(size_t i) { return "playView.SelectButtons[" + std::to_string(i) + "]"; }
  // Gives the list's size when the kind is missing, an index one past the last button.
  size_t IndexOf(EnumArrowType t) {
    for (size_t i = 0; i < view_->SelectButtons.size(); ++i)
      if (view_->SelectButtons[i]->type == t) return i;
    return view_->SelectButtons.size();
  }
  // Reads each button object's own active flag, so a hidden parent view doesn't change the answer
  // and no run has to be started first.
  std::vector<bool> Visible() {
    std::vector<bool> out;
    for (auto& b : view_->SelectButtons) out.push_back(b->Button->gameObject()->activeSelf());
    return out;
  }
  // Returns the component on the shared template, not on an arrow in the scene: a skill flag read
  // here tells what later arrows will start with.
  static ArrowRefs* Template(const char* key) {
    engine::SceneObject* t = engine::Assets::GetTemplate(key);
    return t ? t->GetComponent<ArrowRefs>() : nullptr;
  }
  // A matching arrow is not enough; the bow must also report itself loaded, so a wait on this ends
  // only when both hold.
  bool Loaded(EnumArrowType t) {
    ArrowRefs* a = arrows_->loadedArrow.get();
    return a && a->Type == t && bow_->isLoaded;
  }
  // The glow must be the button's first child and sit exactly at its origin; an offset left over
  // from the previous button fails the check.
  bool GlowOn(ArrowSelectButtonRefs* b) {
    engine::SceneObject* glow = view_->GlowTransform->gameObject();
    return glow->parent() == b->gameObject() && glow->siblingIndex() == 0 &&
           view_->GlowTransform->localPosition() == glm::vec3(0.0f);
  }

  app::GameSession session_;
  engine::Scene* scene_ = nullptr;
  LevelFeature* level_ = nullptr;
  UIFeature* ui_ = nullptr;
  BowFeature* bow_ = nullptr;
  ArrowFeature* arrows_ = nullptr;
  SaveAndLoadDataFeature* save_ = nullptr;
  VibroFeature* vibro_ = nullptr;
  PlayViewRefs* view_ = nullptr;
  // These counters add up over the fixture's life and StartGame doesn't clear them, so a test that
  // starts several games must reset what it waits on.
  int spawns_ = 0;
  int vibrations_ = 0;
  std::vector<EnumArrowType> changes_;
};

// The shipped unlock levels are 3, 6, 9, 12, 15 for seven regular kinds and three reward kinds.
TEST_F(ArrowSelectTest, OpenKindsFollowTheCompletedLevelCount) {
  struct Case {
    int completed;
    int open;
  };
  // Two kinds are open from the start and each unlock level reached adds one. With 14 completed,
  // 3, 6, 9 and 12 are reached, giving 2 + 4 = 6; 15 gives 7, and 40 adds nothing more. The pairs
  // 2/3, 5/6 and 14/15 straddle a threshold.
  const Case cases[] = {{0, 2}, {2, 2}, {3, 3}, {5, 3}, {6, 4}, {14, 6}, {15, 7}, {40, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE("completeLevelsCount " + std::to_string(c.completed));
    // Without this reset, the previous case's spawn would satisfy the wait in StartGame before the
    // new scene had ticked.
    spawns_ = 0;
    StartGame({{"completeLevelsCount", c.completed}});
    const auto& levels = arrows_->Settings->ArrowsOpenLevels;
    ASSERT_EQ(levels, (std::vector<int>{3, 6, 9, 12, 15}));
    // Open kinds must be the leading buttons, and the reward kinds at the end stay closed in every
    // case.
    std::vector<bool> expected(view_->SelectButtons.size(), false);
    for (int i = 0; i < c.open; ++i) expected[static_cast<size_t>(i)] = true;
    EXPECT_EQ(Visible(), expected);
    session_.End();
  }
}

TEST_F(ArrowSelectTest, ButtonsFollowTheSettingsOrderWithIconsOfTheirKind) {
  StartGame({});
  const ArrowSettings& s = *arrows_->Settings;
  ASSERT_EQ(view_->SelectButtons.size(), s.ArrowsPrefabs.size() + s.RewardedArrowPrefabs.size());
  std::vector<std::string> keys = s.ArrowsPrefabs;
  keys.insert(keys.end(), s.RewardedArrowPrefabs.begin(), s.RewardedArrowPrefabs.end());
  for (size_t i = 0; i < keys.size(); ++i) {
    ArrowSelectButtonRefs* b = view_->SelectButtons[i].get();
    ArrowRefs* t = Template(keys[i].c_str());
    ASSERT_TRUE(t) << keys[i];
    EXPECT_EQ(b->type, t->Type) << keys[i];
    EXPECT_EQ(b->ArrowIcon->image, t->RoundIcon) << keys[i];
    EXPECT_EQ(engine::UiPathRegistry::Find(PathOf(i)), b->gameObject());
    EXPECT_FALSE(b->FirstSkillFrame->activeSelf()) << keys[i];
  }
}

TEST_F(ArrowSelectTest, PressingAButtonLoadsItsKindAndMovesTheGlow) {
  StartGame({{"completeLevelsCount", 6}, {"loadedArrowType", static_cast<int>(EnumArrowType::Fire)}});
  // The glow starts on the saved kind's button.
  EXPECT_TRUE(GlowOn(Button(EnumArrowType::Fire)));
  StartRun();

  ASSERT_TRUE(Click(PathOf(IndexOf(EnumArrowType::Ice))));
  // Exactly one entry also shows that restoring the saved Fire arrow raised no change event after
  // the handlers were attached.
  EXPECT_EQ(changes_, std::vector<EnumArrowType>{EnumArrowType::Ice});
  EXPECT_EQ(vibrations_, 1);
  EXPECT_TRUE(GlowOn(Button(EnumArrowType::Ice)));
  EXPECT_TRUE(TickUntil([&] { return Loaded(EnumArrowType::Ice); }, 5.0f));
  EXPECT_EQ(save_->data.loadedArrowType, EnumArrowType::Ice);

  // Again on the loaded kind: the glow stays and it vibrates; the arrow on the bow stays.
  ArrowRefs* onBow = arrows_->loadedArrow.get();
  ASSERT_TRUE(Click(PathOf(IndexOf(EnumArrowType::Ice))));
  EXPECT_EQ(vibrations_, 2);
  EXPECT_TRUE(GlowOn(Button(EnumArrowType::Ice)));
  scene_->Tick(kFrame);
  // Compares the object itself, since a freshly made Ice arrow would pass a check on the kind
  // alone.
  EXPECT_EQ(arrows_->loadedArrow.get(), onBow);
  EXPECT_TRUE(bow_->isLoaded);
}

TEST_F(ArrowSelectTest, ALockedButtonDoesNothing) {
  StartGame({{"completeLevelsCount", 0}, {"loadedArrowType", static_cast<int>(EnumArrowType::Default)}});
  StartRun();
  std::string why;
  EXPECT_FALSE(Click(PathOf(IndexOf(EnumArrowType::Ice)), &why));
  EXPECT_FALSE(why.empty());
  EXPECT_TRUE(changes_.empty());
  EXPECT_EQ(vibrations_, 0);
  EXPECT_TRUE(GlowOn(Button(EnumArrowType::Default)));
  EXPECT_EQ(save_->data.loadedArrowType, EnumArrowType::Default);
}

TEST_F(ArrowSelectTest, AnObtainedSkillReachesTheNextArrowAndShowsTheBadge) {
  StartGame({{"completeLevelsCount", 3}});
  StartRun();
  ASSERT_TRUE(Click(PathOf(IndexOf(EnumArrowType::Fire))));
  ASSERT_TRUE(TickUntil([&] { return Loaded(EnumArrowType::Fire); }, 5.0f));
  ArrowRefs* onBow = arrows_->loadedArrow.get();
  EXPECT_FALSE(onBow->isFirstSkillActive);

  // The second round catches a handler that toggles: the flag and the badge must stay on when the
  // same skill is granted again.
  for (int twice = 0; twice < 2; ++twice) {
    ui_->OnActivateSkill.Raise(EnumArrowType::Fire);
    EXPECT_TRUE(Template("Arrow_Fire")->isFirstSkillActive);
    EXPECT_TRUE(Button(EnumArrowType::Fire)->FirstSkillFrame->activeSelf());
  }
  EXPECT_FALSE(Template("Arrow_Default")->isFirstSkillActive);
  EXPECT_FALSE(Button(EnumArrowType::Default)->FirstSkillFrame->activeSelf());
  // The arrow already on the bow keeps what it was made with; the next Fire arrow has the skill.
  EXPECT_FALSE(onBow->isFirstSkillActive);
  // Pressing the loaded kind keeps its arrow, so the test goes through Default and back to get a
  // new Fire arrow.
  ASSERT_TRUE(Click(PathOf(IndexOf(EnumArrowType::Default))));
  ASSERT_TRUE(TickUntil([&] { return Loaded(EnumArrowType::Default); }, 5.0f));
  EXPECT_FALSE(arrows_->loadedArrow->isFirstSkillActive);
  ASSERT_TRUE(Click(PathOf(IndexOf(EnumArrowType::Fire))));
  ASSERT_TRUE(TickUntil([&] { return Loaded(EnumArrowType::Fire); }, 5.0f));
  EXPECT_TRUE(arrows_->loadedArrow->isFirstSkillActive);
}

TEST_F(ArrowSelectTest, SavedSkillsAreAppliedAtStart) {
  StartGame({{"ActiveArrowSkills",
              {static_cast<int>(EnumArrowSkills::Fire_1), static_cast<int>(EnumArrowSkills::Universe_1)}}});
  for (const std::string& key : arrows_->Settings->ArrowsPrefabs) {
    ArrowRefs* t = Template(key.c_str());
    // Kinds without a saved skill are checked too, and must have both flag and badge off.
    const bool owned = t->Type == EnumArrowType::Fire || t->Type == EnumArrowType::Universe;
    EXPECT_EQ(t->isFirstSkillActive, owned) << key;
    EXPECT_EQ(Button(t->Type)->FirstSkillFrame->activeSelf(), owned) << key;
  }
}

TEST_F(ArrowSelectTest, SelectArrowStepPressesOpenKindsAndRefusesOthers) {
  app::RegisterArrowVerbs();
  StartGame({{"completeLevelsCount", 3}});
  StartRun();
  app::RunContext ctx(*scene_);
  // Runs a step in two stages, as Prepare may reject its value before anything is pressed. Both
  // kinds of refusal come back as Failed, and only the error text tells them apart.
  auto run = [&](const json& step, std::string& error) {
    app::StepRun r = app::ScenarioVerbs::Prepare(step, error);
    if (!r) return app::StepStatus::Failed;
    const app::StepStatus s = r(ctx, error);
    scene_->Tick(kFrame);
    return s;
  };
  std::string error;
  EXPECT_EQ(run({{"select_arrow", "Fire"}}, error), app::StepStatus::Done) << error;
  EXPECT_EQ(changes_, std::vector<EnumArrowType>{EnumArrowType::Fire});

  struct Case {
    json value;
    const char* message;
  };
  // The first two are real kinds not open at three completed levels, one regular and one a reward;
  // the last two, an unknown name and a number, are no kinds at all.
  const Case refused[] = {
      {"Electro", "locked"}, {"Holy", "locked"}, {"Wooden", "takes an arrow kind"}, {3, "takes an arrow kind"}};
  for (const Case& c : refused) {
    // Cleared so that a message from the previous case can't satisfy the search below.
    error.clear();
    EXPECT_EQ(run({{"select_arrow", c.value}}, error), app::StepStatus::Failed) << c.value;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.value << ": " << error;
  }
  // Still just the Fire press from above: no refused step raised a change.
  EXPECT_EQ(changes_.size(), 1u);
}

}  // namespace
