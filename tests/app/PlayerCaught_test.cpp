// A loss that reads, through the real game scene: an enemy (and the boss) that reaches the player
// is set back in front of the camera, swings ("Attack"), the blow lands with a red flash and a
// shake, and only then does the run fail. The trace shows that order; shots are off meanwhile.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/AutoplayBot.h"
#include "app/GameSession.h"
#include "app/Scenario.h"
#include "engine/anim/Animator.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Trace.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UiPathRegistry.h"
#include "game/core/BossFeature.h"
#include "game/core/BowFeature.h"
#include "game/core/EnemyFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/PlayerFeature.h"
#include "game/core/SpriteTapCatcher.h"
#include "game/core/UIFeature.h"
#include "game/enemy/BossRefs.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/EnemyStageRefs.h"
#include "game/enemy/PlayerCaughtLogic.h"
#include "game/level/PlayViewRefs.h"
#include "game/level/PlayerRefs.h"
#include "tests/app/RunnerTestSupport.h"

namespace {

using runner_test::kFrame;

struct Record {
  std::string kind, what;
  double t = 0.0;
  engine::OrderedJson json;
};

class PlayerCaughtTest : public runner_test::SessionTest {
 protected:
  // A returning player about to play level `number` (levels without a tutorial step).
  void Start(int number, uint64_t seed) {
    BeginLevel(number, seed, [this] {
      engine::Trace::SetSink([this](const engine::OrderedJson& r) {
        Record rec{r.value("kind", ""), "", r.value("t", 0.0), r};
        if (rec.kind == "state") rec.what = r.value("state", "");
        if (rec.kind == "sound") rec.what = r.value("sound", "");
        if (rec.kind == "attack") rec.what = r.value("event", "");
        if (rec.kind == "channel") rec.what = r.value("hub", "") + "." + r.value("channel", "");
        records_.push_back(std::move(rec));
      });
    });
    if (HasFatalFailure()) return;
    level_ = scene_->Find<LevelFeature>();
    enemies_ = scene_->Find<EnemyFeature>();
    bosses_ = scene_->Find<BossFeature>();
    player_ = scene_->Find<PlayerFeature>();
    ui_ = scene_->Find<UIFeature>();
    bow_ = scene_->Find<BowFeature>();
    ASSERT_TRUE(level_ && enemies_ && bosses_ && player_ && ui_ && bow_);
    enemies_->OnPlayerCaught.Subscribe(player_, [this](engine::SceneObject* o) { attacker_ = o; });
  }
  // Index of the first record of this kind and detail, or -1.
  int Find(const std::string& kind, const std::string& what) const {
    for (size_t i = 0; i < records_.size(); ++i)
      if (records_[i].kind == kind && records_[i].what == what) return static_cast<int>(i);
    return -1;
  }
  int Count(const std::string& kind, const std::string& what) const {
    int n = 0;
    for (const Record& r : records_) n += r.kind == kind && r.what == what;
    return n;
  }

  // Lets the attack play out from the catch, checking each moment on the way: the attacker stands
  // in view and swings, the blow flashes and shakes, shots are off until the run has failed.
  void PlayOutTheAttack() {
    ASSERT_TRUE(TickUntil([&] { return enemies_->isPlayerCaught; }, 60.0f)) << "nobody reached the player";
    ASSERT_TRUE(attacker_);
    engine::SceneObject& attacker = *attacker_;
    engine::Animator* animator = nullptr;
    if (auto* e = attacker.GetComponent<EnemyRefs>()) animator = e->animator.get();
    if (auto* b = attacker.GetComponent<BossRefs>()) animator = b->animator.get();
    ASSERT_TRUE(animator);
    EXPECT_EQ(level_->state, EnumLevelState::Running) << "the attack plays before the run fails";
    SpriteTapCatcher* area = ui_->playView->arrowShootArea.get();
    EXPECT_FALSE(area->enabled()) << "no shots while the attack plays";
    int shots = 0;
    bow_->OnShoot.Subscribe(player_, [&shots] { ++shots; });

    // Into view: in front of the camera, facing it, its top and middle on the screen.
    ASSERT_TRUE(TickUntil([&] { return Find("attack", "hit") >= 0; }, 2.0f)) << "the blow never landed";
    engine::Camera* camera = engine::Camera::main();
    ASSERT_TRUE(camera);
    const glm::vec3 eye = camera->transform().position();
    const glm::vec3 at = attacker.transform().position();
    const float across = glm::length(glm::vec2(at.x - eye.x, at.z - eye.z));
    EXPECT_GT(across, 2.0f) << "it stands back from the camera";
    EXPECT_LT(across, 6.0f);
    const glm::vec3 middle = camera->WorldToScreenPoint(at + glm::vec3(0.0f, (eye.y - at.y) * 0.5f, 0.0f));
    EXPECT_GT(middle.z, 0.0f);
    EXPECT_GT(middle.y, 0.0f) << "its middle is on the screen";
    EXPECT_GT(middle.x, 0.0f);
    EXPECT_LT(middle.x, static_cast<float>(engine::Screen::width));
    const glm::vec3 facing = attacker.transform().forward();
    EXPECT_GT(
        glm::dot(glm::normalize(glm::vec2(facing.x, facing.z)), glm::normalize(glm::vec2(eye.x - at.x, eye.z - at.z))),
        0.95f)
        << "it faces the camera";
    EXPECT_EQ(animator->currentState(), "Attack") << "the blow lands during the swing";

    // The flash comes up and the camera shakes.
    const glm::vec3 rest = camera->transform().localPosition();
    bool shaken = false;
    float flash = 0.0f;
    TickUntil([] { return false; }, 0.2f,
              [&] {
                if (glm::length(camera->transform().localPosition() - rest) > 0.01f) shaken = true;
                if (engine::UIImage* f = ui_->AttackFlash.get(); f->gameObject()->activeInHierarchy())
                  flash = std::max(flash, f->alpha());
              });
    EXPECT_TRUE(shaken);
    EXPECT_GT(flash, 0.4f);
    // A tap in the middle of the view now does not shoot.
    engine::Input::Tap({engine::Screen::width * 0.5f, engine::Screen::height * 0.5f});
    TickUntil([] { return false; }, 0.2f);
    EXPECT_EQ(shots, 0);

    ASSERT_TRUE(TickUntil([&] { return level_->state != EnumLevelState::Running; }, 2.0f));
    EXPECT_EQ(level_->state, EnumLevelState::LevelFailed);
    EXPECT_TRUE(area->enabled()) << "shots are back for the next run";
    EXPECT_FALSE(enemies_->isPlayerCaught);

    // The trace: the catch (its sound and the attacker in view), the blow, then the failed run.
    const int dead = Find("sound", "PlayerDead");
    const int caught = Find("attack", "caught");
    const int hit = Find("attack", "hit");
    const int failed = Find("state", "LevelFailed");
    ASSERT_GE(dead, 0);
    ASSERT_GE(caught, 0);
    EXPECT_LT(dead, caught);
    EXPECT_LT(caught, hit);
    EXPECT_LT(hit, failed);
    EXPECT_EQ(records_[static_cast<size_t>(caught)].json.value("attacker", ""), attacker.name());
    EXPECT_NEAR(records_[static_cast<size_t>(hit)].t - records_[static_cast<size_t>(caught)].t,
                PlayerCaughtLogic::kBlowSeconds, 2.0 * kFrame);
    EXPECT_NEAR(records_[static_cast<size_t>(failed)].t - records_[static_cast<size_t>(caught)].t,
                PlayerCaughtLogic::kBlowSeconds + PlayerCaughtLogic::kAfterBlowSeconds, 3.0 * kFrame);
    EXPECT_EQ(Count("attack", "caught"), 1) << "one attack, whoever else arrives meanwhile";
    EXPECT_EQ(Count("sound", "PlayerDead"), 1);
    EXPECT_EQ(Count("state", "LevelFailed"), 1);
  }

  LevelFeature* level_ = nullptr;
  EnemyFeature* enemies_ = nullptr;
  BossFeature* bosses_ = nullptr;
  PlayerFeature* player_ = nullptr;
  UIFeature* ui_ = nullptr;
  BowFeature* bow_ = nullptr;
  std::vector<Record> records_;
  engine::SceneObject* attacker_ = nullptr;
};

TEST_F(PlayerCaughtTest, AWalkerThatReachesThePlayerIsSeenToStrikeBeforeTheRunFails) {
  Start(2, 1);
  app::AutoplayBot bot(*scene_, 1);
  // The bot starts the level; once the first camp walks it stops shooting.
  auto walking = [&] {
    if (level_->state != EnumLevelState::Running || enemies_->stagesList.empty()) return false;
    for (auto& e : enemies_->stagesList[static_cast<size_t>(enemies_->stage)]->enemies)
      if (e && e->isMove) return true;
    return false;
  };
  ASSERT_TRUE(TickUntil(walking, 60.0f, [&] { bot.Update(); }));
  PlayOutTheAttack();
  ASSERT_TRUE(attacker_ && attacker_->GetComponent<EnemyRefs>()) << "a walker caught the player";
  for (auto& e : enemies_->stagesList[static_cast<size_t>(enemies_->stage)]->enemies) {
    if (!e) continue;
    EXPECT_FALSE(e->isMove) << "the camp stands once the player is caught";
  }
}

TEST_F(PlayerCaughtTest, RestartingWhileTheAttackPlaysRebuildsTheLevelWithoutAFailedRun) {
  Start(2, 1);
  app::AutoplayBot bot(*scene_, 1);
  ASSERT_TRUE(TickUntil([&] { return level_->state == EnumLevelState::Running; }, 20.0f, [&] { bot.Update(); }));
  ASSERT_TRUE(TickUntil([&] { return enemies_->isPlayerCaught; }, 60.0f)) << "nobody reached the player";
  TickUntil([] { return false; }, 0.1f);
  std::string error;
  ASSERT_TRUE(engine::UiPathRegistry::Click("playView.RestartButton", error)) << error;
  ASSERT_TRUE(TickUntil([&] { return !enemies_->isPlayerCaught; }, 3.0f)) << "the attack ends with the level build";
  TickUntil([] { return false; }, 2.0f);
  EXPECT_EQ(level_->state, EnumLevelState::Lobby);
  EXPECT_EQ(Count("state", "LevelFailed"), 0) << "the restart wins over the attack";
  EXPECT_TRUE(ui_->playView->arrowShootArea->enabled()) << "shots are back for the rebuilt level";
}

TEST_F(PlayerCaughtTest, TheBossThatReachesThePlayerIsSeenToStrikeBeforeTheRunFails) {
  Start(15, 1);
  app::AutoplayBot bot(*scene_, 1);
  auto atBossStage = [&] {
    PlayerRefs* p = player_->player.get();
    const int count = static_cast<int>(enemies_->stagesList.size());
    return p && enemies_->stage == count - 2 && p->playerStage == enemies_->stage;
  };
  ASSERT_TRUE(TickUntil(atBossStage, 150.0f, [&] { bot.Update(); }));
  BossRefs* boss = bosses_->boss.get();
  ASSERT_TRUE(boss && boss->isMove);
  // The bot stops shooting; the camp's own enemies are taken out of the way.
  for (auto& ref : enemies_->stagesList[static_cast<size_t>(enemies_->stage)]->enemies) {
    ref->healthPoints = 0;
    enemies_->OnGetDamage.Raise(ref.get(), glm::vec3(0.0f));
  }
  PlayOutTheAttack();
  EXPECT_EQ(attacker_, boss->gameObject());
  EXPECT_TRUE(boss->isAlive());
  EXPECT_FALSE(boss->isMove);
  EXPECT_EQ(records_[static_cast<size_t>(Find("attack", "caught"))].json.value("attacker", ""),
            boss->gameObject()->name());
}

}  // namespace
