// The tutorial's edges through the real game scene: levels with no step, the master switch, the
// choice that only the taught button answers, the fire skill's step without the skill, the
// tornado kept standing while the player chooses, and a failed step played again from its start.
#include "game/tutorial/TutorialSceneTest.h"

namespace {

// One way for a level to have no tutorial step: the saved count of completed levels, the value of
// the master switch, and the settings handed to Start, where null is the same as Start's default.
struct NoStepCase {
  const char* name;
  int completed;
  bool show;
  nlohmann::json settings;
};

class NoTutorialStep : public TutorialSceneTest, public ::testing::WithParamInterface<NoStepCase> {};

TEST_P(NoTutorialStep, RunsNoStepAndHoldsNothing) {
  const NoStepCase& c = GetParam();
  Start(c.completed, {}, c.settings);
  tutorial_->isShowTutor = c.show;  // before the first level has spawned
  StartRun();
  Ticks(30);
  // The count runs over the whole trace, so a step raised at the spawn, before the run began,
  // would be caught too.
  for (int k = 0; k < TutorialFeature::kSlots; ++k)
    EXPECT_EQ(Raises("TutorialFeature.tutorActions[" + std::to_string(k) + "]"), 0) << "slot " << k;
  EXPECT_FALSE(tutorial_->TutorView->IsShown());
  EXPECT_TRUE(AnyWalks());
  EXPECT_TRUE(ShootArea());
  EXPECT_TRUE(ButtonEnabled(0) && ButtonEnabled(1));
}

// A step is found by the position of the completed count in tutorialLevels. In the last case the
// values 10 to 17 fill indexes 0 to 7 and the matching 1 sits at index 8, beyond the last slot.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoTutorialStep,
    ::testing::Values(NoStepCase{"count_in_no_entry", 1, true, nullptr}, NoStepCase{"switch_off", 0, false, nullptr},
                      NoStepCase{"entries_elsewhere", 0, true, {{"TutorialSettings", {{"tutorialLevels", {2, 3}}}}}},
                      // A ninth entry names no step.
                      NoStepCase{"past_the_eighth_slot",
                                 1,
                                 true,
                                 {{"TutorialSettings", {{"tutorialLevels", {10, 11, 12, 13, 14, 15, 16, 17, 1}}}}}}),
    [](const ::testing::TestParamInfo<NoStepCase>& info) { return std::string(info.param.name); });

TEST_F(TutorialSceneTest, WhileTheStepAsksOnlyTheTaughtButtonWorksAndTheFieldTakesNoShot) {
  Start(3);  // the ice arrow's step
  StartRun();
  // Marks the trace's length, so that only raises caused by the tap below are counted.
  const size_t before = trace_.size();
  engine::Input::Tap({360.0f, 700.0f});  // the middle of the field
  Ticks(30);
  EXPECT_EQ(Raises("BowFeature.OnPlayerTap", before), 0);
  std::string error;
  // Whether the click was accepted is not looked at; what matters is that the loaded arrow stays
  // the default one.
  engine::UiPathRegistry::Click("playView.SelectButtons[1]", error);  // the fire button is held
  Ticks(2);
  EXPECT_EQ(save_->data.loadedArrowType, EnumArrowType::Default);
  EXPECT_TRUE(tutorial_->iceArrowClick->activeInHierarchy());
  Select(2);
  EXPECT_EQ(save_->data.loadedArrowType, EnumArrowType::Ice);
  Ticks(2);
  EXPECT_FALSE(ButtonEnabled(2)) << "chosen: held again until the step ends";
  EXPECT_FALSE(tutorial_->chooseText->gameObject()->activeSelf());
  EXPECT_FALSE(tutorial_->iceArrowClick->activeSelf());
  EXPECT_TRUE(Aim("thirdAims[0]")->gameObject()->activeInHierarchy());
}

TEST_F(TutorialSceneTest, AnAimTappedBeforeTheArrowIsOnTheStringWaitsForATapThatShoots) {
  Start(3);
  StartRun();
  Select(2);  // the ice arrow is being nocked
  AimRefs* aim = Aim("thirdAims[0]");
  ASSERT_TRUE(TickUntil([&] { return aim->gameObject()->activeInHierarchy(); }, 2.0f));
  // Makes sure the tap falls in the short window where the mark already shows but the bow is not
  // loaded. Without this check the test could pass through the ordinary path.
  ASSERT_FALSE(bow_->isLoaded);
  const glm::vec3 p = aim->transform().position();
  engine::Input::Tap({p.x, p.y});
  Ticks(1);
  EXPECT_FALSE(aim->isClicked);
  EXPECT_TRUE(aim->gameObject()->activeSelf());
  // The early tap must leave the mark usable: TapAim waits for the bow to load and then expects
  // the same mark to shoot and disappear.
  TapAim("thirdAims[0]");
}

TEST_F(TutorialSceneTest, TheFireSkillStepWithoutTheSkillClosesAtTheStartAndHoldsNothing) {
  // No skills are passed, so the saved record has no ActiveArrowSkills entry at all.
  Start(5);
  StartRun();
  Ticks(2);
  EXPECT_FALSE(tutorial_->TutorView->IsShown());
  EXPECT_TRUE(ShootArea());
  EXPECT_TRUE(ButtonEnabled(0) && ButtonEnabled(1) && ButtonEnabled(2));
  EXPECT_TRUE(AnyWalks());
  EXPECT_EQ(Raises("EnemyFeature.OnStopEnemies"), 0);
}

TEST_F(TutorialSceneTest, TheTutorialTornadoStandsWhileThePlayerChoosesAndCollapsesAfterwards) {
  Start(9);
  EnvFeature* env = scene_->Find<EnvFeature>();
  StartRun();
  Select(4);
  TapAim("sixthAims[0]");
  ASSERT_TRUE(TickUntil([&] { return !env->ActiveTorndoList.empty(); }, 3.0f));
  const float life = env->Settings->DefaultTornadoLiveTime;
  // Turns seconds into ticks: a life of 4 s at 60 frames a second would give about 360 ticks, two
  // seconds past the normal end.
  Ticks(static_cast<int>((life + 2.0f) / kFrame));  // longer than a tornado lives
  ASSERT_EQ(env->ActiveTorndoList.size(), 1u) << "kept standing while the player picks";
  Select(3);  // electro
  AimRefs* last = Aim("sixthAims[1]");
  ASSERT_TRUE(TickUntil([&] { return last->gameObject()->activeInHierarchy(); }, 2.0f));
  // A second full lifetime, now after the element is chosen, shows that the choice alone does not
  // let the tornado go.
  Ticks(static_cast<int>((life + 2.0f) / kFrame));
  ASSERT_EQ(env->ActiveTorndoList.size(), 1u) << "and until the last aim is tapped";
  TapAim("sixthAims[1]");
  EXPECT_TRUE(TickUntil([&] { return env->ActiveTorndoList.empty(); }, 20.0f)) << "then it collapses in its time";
}

TEST_F(TutorialSceneTest, AFailedStepRunsAgainFromItsStartWhenTheLevelIsPlayedAgain) {
  Start(3);
  StartRun();
  Select(2);
  TapAim("thirdAims[0]");
  // The overlay closes when the step is done, while the level itself goes on and can still be
  // lost.
  ASSERT_TRUE(TickUntil([this] { return !tutorial_->TutorView->IsShown(); }, 5.0f));
  // The other enemy walks on and reaches the player.
  ASSERT_TRUE(TickUntil([this] { return level_->state == EnumLevelState::LevelFailed; }, 60.0f));
  // Taken after the failure, so the counts below cover the second play only. The first play raised
  // the same step before this mark, hence exactly one is expected.
  const size_t before = trace_.size();
  // The click is itself the condition: it is tried again until the registry accepts it, as the
  // retry button need not be ready at the moment the state turns to failed.
  ASSERT_TRUE(TickUntil(
      [] {
        std::string error;
        return engine::UiPathRegistry::Click("failView.retryButton", error);
      },
      10.0f));
  ASSERT_TRUE(TickUntil([&] { return Raises("LevelFeature.OnLevelSpawn", before) > 0; }, 10.0f));
  EXPECT_EQ(Raises("TutorialFeature.OnResetTutorCoroutines", before), 1);
  EXPECT_EQ(Raises("TutorialFeature.tutorActions[1]", before), 1);
  EXPECT_FALSE(Aim("thirdAims[0]")->isClicked) << "its aims start untapped";
  // The rest of StartRun without its wait for the spawn, which was done above.
  Ticks(20);
  Click("lobbyView.StartButton");
  ASSERT_TRUE(TickUntil([this] { return level_->state == EnumLevelState::Running; }, 3.0f));
  Ticks(3);
  EXPECT_FALSE(AnyWalks());
  EXPECT_FALSE(ShootArea());
  EXPECT_EQ(tutorial_->chooseText->text, "Choose the Ice Arrow");
  // No Select comes first: the arrow kind chosen before the failure carries over, so the mark can
  // be tapped directly.
  TapAim("thirdAims[0]");  // the ice arrow is still the loaded kind
  EXPECT_TRUE(TickUntil([this] { return !tutorial_->TutorView->IsShown(); }, 5.0f));
}

}  // namespace
