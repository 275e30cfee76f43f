#pragma once
// A fixture around the real game scene: one app::GameSession with a temporary data folder, the
// hubs the run-flow tests read, a count of level spawns, fixed 1/60 s frames and clicks by path.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/GameSession.h"
#include "app/Scenario.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/UiPathRegistry.h"
#include "game/core/EnemyFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/PlayerFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/TutorialFeature.h"
#include "game/core/UIFeature.h"
#include "game/weapon/EnumArrowType.h"

// The template key of each arrow kind, as the weapon templates register them.
inline const char* ArrowKey(EnumArrowType t) {
  switch (t) {
    case EnumArrowType::Fire:
      return "Arrow_Fire";
    case EnumArrowType::Ice:
      return "Arrow_Ice";
    case EnumArrowType::Electro:
      return "Arrow_Electro";
    case EnumArrowType::Universe:
      return "Arrow_Universe";
    case EnumArrowType::Magic:
      return "Arrow_Magic";
    case EnumArrowType::Tornado:
      return "Arrow_Tornado";
    case EnumArrowType::Holy:
      return "Arrow_Holy";
    case EnumArrowType::Dragon:
      return "Arrow_Dragon";
    case EnumArrowType::Demonic:
      return "Arrow_Demonic";
    default:
      return "Arrow_Default";
  }
}

class GameSceneTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  // Starts a fresh player, or the scenario's saved record when one is given.
  void StartGame(uint64_t seed, const app::Scenario* scenario = nullptr) {
    std::string error;
    ASSERT_TRUE(session_.Begin("", seed, scenario, error)) << error;
    scene_ = &session_.BuildScene();
    // These tests play the levels themselves: the tutorial's steps (which hold the enemies and
    // the controls on the first level and others) run only where a test asks for them.
    if (auto* tutorial = scene_->Find<TutorialFeature>()) tutorial->isShowTutor = showTutor;
    level_ = scene_->Find<LevelFeature>();
    enemies_ = scene_->Find<EnemyFeature>();
    player_ = scene_->Find<PlayerFeature>();
    save_ = scene_->Find<SaveAndLoadDataFeature>();
    ui_ = scene_->Find<UIFeature>();
    ASSERT_TRUE(level_ && enemies_ && player_ && save_ && ui_);
    level_->OnLevelSpawn.Subscribe([this] { ++spawns_; });
  }
  void TearDown() override {
    engine::Time::timeScale = 1.0f;
    session_.End();
  }

  // Ticks until done() holds (checked before each frame) or the game time runs out.
  bool TickUntil(const std::function<bool()>& done, float seconds) {
    return Ticks(static_cast<int>(seconds / kFrame), done);
  }
  // Ticks this many frames, or fewer when until() holds first; true when until holds (or is empty).
  bool Ticks(int frames, const std::function<bool()>& until = nullptr) {
    for (int i = 0; i < frames; ++i) {
      if (until && until()) return true;
      scene_->Tick(kFrame);
    }
    return !until || until();
  }
  // Clicks a UI element by its hub path as a finger would; the click lands in the next frame.
  void Click(const std::string& path) {
    std::string error;
    ASSERT_TRUE(engine::UiPathRegistry::Click(path, error)) << path << ": " << error;
    scene_->Tick(kFrame);
  }

  bool showTutor = false;  // set before StartGame
  app::GameSession session_;
  engine::Scene* scene_ = nullptr;
  LevelFeature* level_ = nullptr;
  EnemyFeature* enemies_ = nullptr;
  PlayerFeature* player_ = nullptr;
  SaveAndLoadDataFeature* save_ = nullptr;
  UIFeature* ui_ = nullptr;
  int spawns_ = 0;
};
