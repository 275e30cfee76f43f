// The eight tutorial steps, each played through the real game scene at the level where it runs:
// the step starts at the level's spawn, holds the enemies and the controls (only the taught
// button works), and tapping its aim marks in order finishes it with the taught effect in the
// trace; then the enemies walk and the controls are back.
#include "game/tutorial/TutorialSceneTest.h"

namespace {

struct StepCase {
  const char* name;
  int completed;  // the completed-level count where the step runs
  std::vector<int> skills;
  int slot;
  int taught;       // index of the button it teaches
  int lastBlocked;  // buttons 0..lastBlocked are held
  bool rotation;    // the player's turning is held
  const char* text;
  std::vector<std::string> aims;  // in order; "pick" chooses the fire arrow for the tornado
  std::vector<std::string> effects;
  bool releases = true;  // the enemies walk again at the end
};

std::ostream& operator<<(std::ostream& os, const StepCase& c) {
  return os << c.name;
}

class TutorialStep : public TutorialSceneTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(TutorialStep, HoldsTheFieldTeachesItsArrowAndGivesEverythingBack) {
  const StepCase& c = GetParam();
  Start(c.completed, c.skills);
  ASSERT_TRUE(TickUntil([this] { return spawns_ > 0; }, 10.0f));
  EXPECT_EQ(Raises("TutorialFeature.tutorActions[" + std::to_string(c.slot) + "]"), 1);
  EXPECT_TRUE(tutorial_->TutorView->IsShown());
  // Nothing is held in the lobby: the step waits for the run.
  Ticks(20);
  EXPECT_TRUE(ShootArea());
  EXPECT_TRUE(ButtonEnabled(c.taught));
  StartRun();

  EXPECT_FALSE(AnyWalks()) << "the step stops the camp";
  EXPECT_FALSE(ShootArea()) << "taps on the field do not shoot";
  EXPECT_EQ(Player().isActiveRotate, !c.rotation);
  if (c.slot != 0) {
    ASSERT_TRUE(tutorial_->chooseText->gameObject()->activeSelf());
    EXPECT_EQ(tutorial_->chooseText->text, c.text);
  }
  for (int i = 0; i <= c.lastBlocked; ++i)
    if (ButtonShown(i)) {
      EXPECT_EQ(ButtonEnabled(i), c.slot != 0 && i == c.taught) << "button " << i;
    }

  const size_t start = trace_.size();
  if (c.slot != 0) Select(c.taught);
  for (const std::string& aim : c.aims) {
    if (aim == "fire") {  // the step asks for it by its pointer hint
      ASSERT_TRUE(TickUntil([&] { return ButtonEnabled(1); }, 5.0f));
      EXPECT_TRUE(tutorial_->fireArrowClick->activeInHierarchy());
      if (c.slot == 5) {  // any element will do for the tornado
        EXPECT_EQ(tutorial_->chooseText->text, "Pick any");
        EXPECT_TRUE(ButtonEnabled(2) && ButtonEnabled(3));
        EXPECT_FALSE(ButtonEnabled(4));
      }
      Select(1);
      continue;
    }
    if (c.slot == 7) {
      EXPECT_EQ(tutorial_->chooseText->text, "Gives a random effect");
    }
    TapAim(aim);
  }
  ASSERT_TRUE(TickUntil([this] { return !tutorial_->TutorView->IsShown(); }, 10.0f)) << "the overlay closes";
  // The camp walks again (the last arrow is still on its way), the controls are back.
  if (!StageEnemies().empty()) {
    EXPECT_EQ(AnyWalks(), c.releases);
  }
  for (int i = 0; i <= c.lastBlocked; ++i) EXPECT_TRUE(ButtonEnabled(i)) << "button " << i;
  EXPECT_TRUE(ShootArea());
  EXPECT_TRUE(Player().isActiveRotate);
  Ticks(90);
  for (const std::string& effect : c.effects) EXPECT_GE(Raises(effect, start), 1) << effect;
}

INSTANTIATE_TEST_SUITE_P(
    EverySlot, TutorialStep,
    ::testing::Values(
        // The first level: a head shot with the plain arrow, the fire arrow, the next camp.
        StepCase{"first",
                 0,
                 {},
                 0,
                 1,
                 1,
                 true,
                 "",
                 {"firstAims[0]", "fire", "firstAims[1]", "firstAims[2]"},
                 {"EnemyFeature.OnHeadShot", "EnemyFeature.OnFireEnemy"}},
        StepCase{
            "ice", 3, {}, 1, 2, 2, false, "Choose the Ice Arrow", {"thirdAims[0]"}, {"EnemyFeature.OnFreezeEnemy"}},
        StepCase{"ice_no_skill",
                 4,
                 {},
                 2,
                 2,
                 2,
                 false,
                 "Choose the Ice Arrow",
                 {"fourthAims[0]"},
                 {"EnemyFeature.OnFreezeEnemy"}},
        StepCase{"ice_skill",
                 4,
                 {3},
                 2,
                 2,
                 2,
                 false,
                 "Choose the Ice Arrow",
                 {"fourthAims[0]", "fourthAims[1]"},
                 {"EnemyFeature.OnFreezeEnemy", "EnvFeature.OnIceSpikesSpawn"}},
        StepCase{"fire_skill",
                 5,
                 {2},
                 3,
                 1,
                 2,
                 false,
                 "Choose the Fire Arrow",
                 {"secondAims[0]"},
                 {"EnvFeature.OnMeteorSpawn"},
                 false},
        StepCase{"electro",
                 6,
                 {},
                 4,
                 3,
                 3,
                 false,
                 "Choose the Electro Arrow",
                 {"fifthAims[0]", "fifthAims[1]"},
                 {"EnemyFeature.OnShockEnemy"}},
        StepCase{"electro_skill",
                 6,
                 {4},
                 4,
                 3,
                 3,
                 false,
                 "Choose the Electro Arrow",
                 {"fifthAims[0]", "fifthAims[1]", "fifthAims[2]"},
                 {"EnemyFeature.OnShockEnemy", "EnemyFeature.OnDeadEnemy"}},
        StepCase{"tornado",
                 9,
                 {},
                 5,
                 4,
                 4,
                 true,
                 "Choose the Tornado Arrow",
                 {"sixthAims[0]", "fire", "sixthAims[1]"},
                 {"EnvFeature.OnTornadoSpawn", "EnemyFeature.OnTornadoTossReaction", "EnemyFeature.OnFireEnemy"}},
        StepCase{"tornado_skill",
                 9,
                 {5},
                 5,
                 4,
                 4,
                 true,
                 "Choose the Tornado Arrow",
                 {"sixthAims[2]", "sixthAims[0]", "fire", "sixthAims[1]"},
                 {"EnvFeature.OnTornadoSpawn", "EnemyFeature.OnTornadoTossReaction", "EnemyFeature.OnFireEnemy"}},
        StepCase{"magic",
                 12,
                 {},
                 6,
                 5,
                 5,
                 true,
                 "Choose the Magic Arrow",
                 {"seventhAims[0]", "seventhAims[1]"},
                 {"EnemyFeature.OnEnemySpawned"}},
        StepCase{"magic_skill",
                 12,
                 {6},
                 6,
                 5,
                 5,
                 true,
                 "Choose the Magic Arrow",
                 {"seventhAims[0]", "seventhAims[1]", "seventhAims[2]"},
                 {"EnemyFeature.OnEnemySpawned", "EnvFeature.OnChangeDayTime"}},
        StepCase{"universe",
                 15,
                 {},
                 7,
                 6,
                 6,
                 false,
                 "Choose the Universe Arrow",
                 {"eighthAims[0]"},
                 {"BowFeature.OnShoot"}}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

}  // namespace
