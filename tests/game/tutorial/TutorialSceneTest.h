/*
 * Drives the tutorial as a player would and judges it by the channel raises written to the trace.
 * A test calls Start to build the scene from a record, then StartRun to pass from the lobby into
 * the running level, and then Select and TapAim to act. The trace grows for the whole test, so a
 * check on one action notes its length first and passes that to Raises.
 */
#pragma once
// A fixture for the tutorial through the real game scene: a saved record at a completed-level
// count (and skills), the trace collected, and helpers to read the held controls and to tap an
// aim mark as a finger would.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Trace.h"
#include "engine/ui/UiPathRegistry.h"
#include "game/core/BowFeature.h"
#include "game/core/EnvFeature.h"
#include "game/core/TutorialFeature.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/EnemyStageRefs.h"
#include "game/env/TornadoRefs.h"
#include "game/level/GameSceneTest.h"
#include "game/level/PlayViewRefs.h"
#include "game/level/PlayerRefs.h"
#include "game/weapon/ArrowSelectButtonRefs.h"

class TutorialSceneTest : public GameSceneTest {
 protected:
  void SetUp() override {
    // Installed before Start builds the scene, so raises made during the build are recorded as
    // well. The sink captures the fixture, so TearDown removes it before the scene goes down.
    engine::Trace::SetSink([this](const engine::OrderedJson& r) { trace_.push_back(r); });
  }
  void TearDown() override {
    engine::Trace::SetSink({});
    GameSceneTest::TearDown();
  }

  // The record and settings must be filled before StartGame, which gets a pointer to the scenario;
  // it is a member so that it outlives this call.
  void Start(int completed, std::vector<int> skills = {}, nlohmann::json settings = nullptr) {
    scenario_.record = {{"completeLevelsCount", completed}};
    if (!skills.empty()) scenario_.record["ActiveArrowSkills"] = skills;
    scenario_.settings = settings;
    showTutor = true;
    StartGame(1, &scenario_);
    tutorial_ = scene_->Find<TutorialFeature>();
    bow_ = scene_->Find<BowFeature>();
    ASSERT_TRUE(tutorial_ && bow_);
  }
  void StartRun() {
    // A failed ASSERT here leaves only this helper, not the test that called it.
    ASSERT_TRUE(TickUntil([this] { return spawns_ > 0 && level_->state == EnumLevelState::Lobby; }, 10.0f));
    Ticks(20);
    Click("lobbyView.StartButton");
    ASSERT_TRUE(TickUntil([this] { return level_->state == EnumLevelState::Running; }, 3.0f));
    Ticks(3);
  }

  PlayViewRefs& Play() { return *ui_->playView; }
  bool ButtonEnabled(int i) { return Play().SelectButtons[static_cast<size_t>(i)]->Button->enabled(); }
  bool ButtonShown(int i) { return Play().SelectButtons[static_cast<size_t>(i)]->gameObject()->activeSelf(); }
  bool ShootArea() { return Play().arrowShootArea->enabled(); }
  PlayerRefs& Player() { return *player_->player; }
  // Living enemies of the current stage, read afresh on each call because deaths and stage changes
  // alter it. A missing stage gives an empty list.
  std::vector<EnemyRefs*> StageEnemies() {
    std::vector<EnemyRefs*> out;
    if (EnemyStageRefs* s = enemies_->stagesList[static_cast<size_t>(enemies_->stage)].get())
      for (auto& e : s->enemies)
        if (e && e->isAlive()) out.push_back(e.get());
    return out;
  }
  // False also when nobody is alive, so a test that needs a standing camp to prove something
  // should check StageEnemies too.
  bool AnyWalks() {
    for (EnemyRefs* e : StageEnemies())
      if (e->isMove) return true;
    return false;
  }
  // Takes the path below the feature, such as "thirdAims[0]", and gives null when nothing is
  // registered there or the object has no AimRefs.
  AimRefs* Aim(const std::string& name) {
    engine::SceneObject* o = engine::UiPathRegistry::Find("TutorialFeature." + name);
    return o ? o->GetComponent<AimRefs>() : nullptr;
  }
  // Counts records whose hub and channel, joined by a dot, equal the given name, starting at index
  // from. With 50 records noted before an action, passing 50 skips them all.
  int Raises(const std::string& channel, size_t from = 0) {
    int n = 0;
    for (size_t i = from; i < trace_.size(); ++i)
      if (trace_[i]["kind"] == "channel" &&
          trace_[i]["hub"].get<std::string>() + "." + trace_[i]["channel"].get<std::string>() == channel)
        ++n;
    return n;
  }
  // Waits for the mark to show with the bow loaded, then taps its centre as a finger would.
  void TapAim(const std::string& name) {
    AimRefs* aim = Aim(name);
    ASSERT_TRUE(aim) << name;
    // Both conditions are needed, since a mark can show while the arrow is still being nocked, and
    // a tap then does not shoot.
    ASSERT_TRUE(TickUntil([&] { return aim->gameObject()->activeInHierarchy() && bow_->isLoaded; }, 20.0f)) << name;
    const size_t before = trace_.size();
    const glm::vec3 p = aim->transform().position();
    engine::Input::Tap({p.x, p.y});
    Ticks(1);
    EXPECT_EQ(Raises("BowFeature.OnPlayerTap", before), 1) << name << ": one tap, one shot";
    // Looks through the new records only and compares the first argument's x and y with the tapped
    // point, allowing 3 units of difference.
    for (size_t i = before; i < trace_.size(); ++i)
      if (trace_[i]["kind"] == "channel" && trace_[i]["channel"] == "OnPlayerTap") {
        EXPECT_NEAR(trace_[i]["args"][0][0].get<float>(), p.x, 3.0f) << name << ": shot at the mark's point";
        EXPECT_NEAR(trace_[i]["args"][0][1].get<float>(), p.y, 3.0f) << name;
      }
    EXPECT_FALSE(aim->gameObject()->activeSelf()) << name << " is removed once tapped";
    EXPECT_TRUE(aim->isClicked);
  }
  void Select(int button) {
    Click("playView.SelectButtons[" + std::to_string(button) + "]");
    Ticks(2);
  }

  app::Scenario scenario_;
  TutorialFeature* tutorial_ = nullptr;
  BowFeature* bow_ = nullptr;
  std::vector<nlohmann::json> trace_;
};
