#pragma once
// A fixture for the sky and the summoned hazards in the real game scene: a game started from a
// saved record (skills, level), the run started, arrows of any kind loaded through the bow's
// change of kind and shot by taps on the screen, and the trace collected for sounds and tracks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameSession.h"
#include "app/Scenario.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiPathRegistry.h"
#include "game/core/ArrowFeature.h"
#include "game/core/BowFeature.h"
#include "game/core/EnemyFeature.h"
#include "game/core/EnvFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/PlayerFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/TutorialFeature.h"
#include "game/economy/RewardArrowOffer.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/EnemyStageRefs.h"
#include "game/enemy/Ragdoll.h"
#include "game/weapon/ArrowRefs.h"
#include "game/weapon/BowSettings.h"

class SkySceneTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;
  // A point of the screen (720 x 1280) inside the shooting area, well above the horizon.
  static constexpr glm::vec2 kSkyTap{360.0f, 1090.0f};

  // Starts a game on a record with these fields (a saved record of version 1) in dataDir (empty:
  // a fresh temporary folder; a null record: what the folder holds), and runs to the sky's load.
  void StartGame(const nlohmann::json& fields, const std::string& dataDir = "", uint64_t seed = 3) {
    engine::Trace::SetSink([this](const engine::OrderedJson& r) { trace_.push_back(r); });
    app::Scenario scenario;
    if (!fields.is_null()) {
      scenario.record = nlohmann::json::object();
      scenario.record["dataVersion"] = 1.0;
      for (auto& [k, v] : fields.items()) scenario.record[k] = v;
    }
    std::string error;
    ASSERT_TRUE(session_.Begin(dataDir, seed, fields.is_null() ? nullptr : &scenario, error)) << error;
    scene_ = &session_.BuildScene();
    // The tutorial's steps would hold the enemies and the controls of the levels played here.
    if (auto* tutorial = scene_->Find<TutorialFeature>()) tutorial->isShowTutor = false;
    level_ = scene_->Find<LevelFeature>();
    enemies_ = scene_->Find<EnemyFeature>();
    env_ = scene_->Find<EnvFeature>();
    bow_ = scene_->Find<BowFeature>();
    arrows_ = scene_->Find<ArrowFeature>();
    player_ = scene_->Find<PlayerFeature>();
    save_ = scene_->Find<SaveAndLoadDataFeature>();
    ASSERT_TRUE(level_ && enemies_ && env_ && bow_ && arrows_ && player_ && save_);
    env_->OnSkyLoaded.Subscribe([this] { ++skyLoads_; });
    ASSERT_TRUE(TickUntil([&] { return skyLoads_ >= 1; }, 10.0f)) << "the sky never loaded";
  }
  void TearDown() override {
    engine::Time::timeScale = 1.0f;
    session_.End();
    engine::Trace::SetSink(nullptr);
  }

  bool TickUntil(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
      if (done()) return true;
      scene_->Tick(kFrame);
    }
    return done();
  }
  void Wait(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) scene_->Tick(kFrame);
  }
  void StartRun() {
    DeclineRewardArrowOffer(*scene_);
    std::string error;
    ASSERT_TRUE(engine::UiPathRegistry::Click("lobbyView.StartButton", error)) << error;
    ASSERT_TRUE(TickUntil([&] { return level_->state == EnumLevelState::Running; }, 2.0f));
  }
  // Loads an arrow of this kind on the bow (as the select buttons and the reward offer do).
  void Load(EnumArrowType kind) {
    bow_->OnChangeArrowType.Raise(kind);
    ASSERT_TRUE(TickUntil(
        [&] {
          ArrowRefs* a = arrows_->loadedArrow.get();
          return bow_->isLoaded && a && a->Type == kind;
        },
        3.0f))
        << "no arrow of kind " << static_cast<int>(kind) << " was loaded";
  }
  // Taps this screen point; returns the arrow released.
  ArrowRefs* Shoot(glm::vec2 screen) {
    engine::Ref<ArrowRefs> arrow = arrows_->loadedArrow;
    engine::Input::Tap(screen);
    EXPECT_TRUE(TickUntil([&] { return !arrows_->loadedArrow || arrows_->loadedArrow != arrow; }, 1.0f));
    return arrow.get();
  }
  glm::vec2 ScreenOf(const glm::vec3& world) {
    engine::Camera* camera = engine::Camera::main();
    EXPECT_TRUE(camera);
    return camera ? glm::vec2(camera->WorldToScreenPoint(world)) : glm::vec2(0.0f);
  }

  // The tap that sends the loaded arrow at this point: the arrow leaves from the bow, not from
  // the eye, so the tap is on the eye's ray parallel to the line from the arrow to the point.
  glm::vec2 AimAt(const glm::vec3& world) {
    engine::Camera* camera = engine::Camera::main();
    ArrowRefs* arrow = arrows_->loadedArrow.get();
    EXPECT_TRUE(camera && arrow);
    if (!camera || !arrow) return glm::vec2(0.0f);
    const glm::vec3 eye = camera->transform().position();
    const glm::vec3 way = glm::normalize(world - arrow->transform().position());
    const glm::vec2 corrector = bow_->Settings ? bow_->Settings->AimCorrector : glm::vec2(0.0f);
    return glm::vec2(camera->WorldToScreenPoint(eye + way * 60.0f)) - corrector;
  }

  EnemyStageRefs* Stage() {
    const int s = enemies_->stage;
    return s >= 0 && s < static_cast<int>(enemies_->stagesList.size()) ? enemies_->stagesList[s].get() : nullptr;
  }
  std::vector<EnemyRefs*> Living() {
    std::vector<EnemyRefs*> out;
    if (EnemyStageRefs* s = Stage())
      for (auto& e : s->enemies)
        if (e && e->isAlive()) out.push_back(e.get());
    return out;
  }
  static RagdollPartRefs* Part(EnemyRefs* e, RagdollPartType type) {
    for (auto& p : e->ragdoll->Parts)
      if (p && p->PartType == type) return p.get();
    return nullptr;
  }

  // Trace records of a kind ("sound", "track", "channel"), optionally with this name.
  std::vector<engine::OrderedJson> Records(const std::string& kind, const std::string& name = "") const {
    std::vector<engine::OrderedJson> out;
    for (const auto& r : trace_) {
      if (r.value("kind", "") != kind) continue;
      if (!name.empty()) {
        const std::string n = kind == "channel" ? r.value("hub", "") + "." + r.value("channel", "") : r.value(kind, "");
        if (n != name) continue;
      }
      out.push_back(r);
    }
    return out;
  }
  std::vector<std::string> Sounds() const {
    std::vector<std::string> out;
    for (const auto& r : Records("sound")) out.push_back(r.value("sound", ""));
    return out;
  }

  app::GameSession session_;
  engine::Scene* scene_ = nullptr;
  LevelFeature* level_ = nullptr;
  EnemyFeature* enemies_ = nullptr;
  EnvFeature* env_ = nullptr;
  BowFeature* bow_ = nullptr;
  ArrowFeature* arrows_ = nullptr;
  PlayerFeature* player_ = nullptr;
  SaveAndLoadDataFeature* save_ = nullptr;
  int skyLoads_ = 0;
  std::vector<engine::OrderedJson> trace_;
};
