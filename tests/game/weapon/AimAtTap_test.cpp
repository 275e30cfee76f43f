// Shots land where the player taps: in every shipped level, a tap on the head, the chest or a leg
// of a standing enemy of the first camp sends the arrow into that part. The tap is the part's
// centre as drawn on the screen, made once the view has stopped turning toward the camp; the real
// bow turns, releases, and the arrow flies until it touches a body part. Each part is tried in a
// fresh start of the level, on every enemy of the camp that a finger can reach.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/BotVerbs.h"
#include "app/Scenario.h"
#include "engine/core/Input.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/UISystem.h"
#include "game/core/ArrowFeature.h"
#include "game/core/BowFeature.h"
#include "game/core/CollisionCatcher.h"
#include "game/core/SpriteTapCatcher.h"
#include "game/economy/RewardArrowOffer.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/EnemyStageRefs.h"
#include "game/enemy/Ragdoll.h"
#include "game/enemy/RagdollPartRefs.h"
#include "game/level/GameSceneTest.h"
#include "game/weapon/ArrowRefs.h"

namespace {

constexpr int kShippedLevels = 30;

const char* Name(RagdollPartType t) {
  switch (t) {
    case RagdollPartType::Head:
      return "Head";
    case RagdollPartType::Chest:
      return "Chest";
    case RagdollPartType::Foot:
      return "Leg";
    case RagdollPartType::Arm:
      return "Arm";
    default:
      return "nothing";
  }
}

// The centre of the part a player taps: the head, the chest, and for a leg the left thigh (the
// hips count as a leg for damage, but nobody taps the hips to hit a leg).
glm::vec3 TappedCentre(EnemyRefs& enemy, RagdollPartType part) {
  if (part == RagdollPartType::Foot && enemy.ragdoll) {
    for (auto& ref : enemy.ragdoll->Parts) {
      RagdollPartRefs* p = ref.get();
      if (p && p->gameObject()->name() == "LeftUpLeg" && p->Collider)
        return p->transform().TransformPoint(p->Collider->center);
    }
  }
  return app::PartCentre(enemy, part);
}

class AimAtTapTest : public GameSceneTest {
 protected:
  // Starts level n (from 1) with its enemies standing where they are placed, and wires every body
  // part of the first camp to tell which arrow touched it first.
  void StartLevel(int n) {
    scenario_.record = {{"completeLevelsCount", n - 1}};
    scenario_.settings = {{"EnemySettings", {{"MoveSpeed", 0.0}}}};
    spawns_ = 0;
    StartGame(5, &scenario_);
    bow_ = scene_->Find<BowFeature>();
    arrows_ = scene_->Find<ArrowFeature>();
    ASSERT_TRUE(TickUntil([&] { return spawns_ == 1; }, 10.0f));
    for (auto& e : enemies_->stagesList.at(0)->enemies) {
      if (!e || !e->ragdoll) continue;
      for (auto& ref : e->ragdoll->Parts) {
        RagdollPartRefs* part = ref.get();
        if (!part || !part->CollisionCatcher) continue;
        engine::Ref<RagdollPartRefs> partRef(part);
        part->CollisionCatcher->OnTriggerEnterEvent.Subscribe([this, partRef](engine::Collider* other) {
          ArrowRefs* arrow = other ? other->gameObject()->GetComponent<ArrowRefs>() : nullptr;
          if (arrow && arrow == flying_.get() && !touched_) touched_ = partRef;
        });
      }
    }
    DeclineRewardArrowOffer(*scene_);
    Click("lobbyView.StartButton");
  }

  // A player aims once the view has stopped turning (it turns to face the living enemies).
  void WaitForStillView() {
    engine::Camera* camera = engine::Camera::main();
    glm::vec3 last = camera->transform().forward();
    int still = 0;
    for (int i = 0; i < 900 && still < 10; ++i) {
      scene_->Tick(kFrame);
      const glm::vec3 f = camera->transform().forward();
      still = glm::dot(f, last) > std::cos(glm::radians(0.01f)) ? still + 1 : 0;
      last = f;
    }
  }

  // Taps there with a loaded bow and follows the released arrow: the body part it touches first.
  RagdollPartRefs* TapAndFollow(glm::vec2 tap) {
    EXPECT_TRUE(TickUntil([&] { return bow_->isLoaded; }, 3.0f)) << "the bow reloads";
    flying_ = nullptr;
    touched_ = nullptr;
    engine::Input::Tap(tap);
    for (int i = 0; i < 120 && !touched_; ++i) {
      ArrowRefs* loaded = arrows_->loadedArrow.get();
      scene_->Tick(kFrame);
      if (!flying_ && loaded && !arrows_->loadedArrow) flying_ = loaded;
    }
    return touched_.get();
  }

  app::Scenario scenario_;
  BowFeature* bow_ = nullptr;
  ArrowFeature* arrows_ = nullptr;
  engine::Ref<ArrowRefs> flying_;
  engine::Ref<RagdollPartRefs> touched_;
};

TEST_F(AimAtTapTest, ATapOnAPartOfAStandingEnemyHitsThatPartInEveryShippedLevel) {
  int cases = 0;
  for (int n = 1; n <= kShippedLevels; ++n) {
    for (RagdollPartType part : {RagdollPartType::Head, RagdollPartType::Chest, RagdollPartType::Foot}) {
      SCOPED_TRACE("level " + std::to_string(n) + ", " + Name(part));
      StartLevel(n);
      if (HasFatalFailure()) return;
      engine::Camera* camera = engine::Camera::main();
      ASSERT_TRUE(camera);
      engine::UISystem& ui = scene_->System<engine::UISystem>();
      auto& stage = enemies_->stagesList.at(0)->enemies;
      for (size_t i = 0; i < stage.size(); ++i) {
        EnemyRefs* enemy = stage[i].get();
        if (!enemy || !enemy->isAlive() || level_->state != EnumLevelState::Running) continue;
        WaitForStillView();
        const glm::vec3 centre = TappedCentre(*enemy, part);
        const glm::vec3 s = camera->WorldToScreenPoint(centre);
        const glm::vec2 tap(s);
        // Only what a finger can reach: on the screen, on the shooting area, in plain view (a
        // tap at the edge of a nearer body is that body's).
        if (s.z <= 0.0f || tap.x < 1 || tap.y < 1 || tap.x > engine::Screen::width - 1 ||
            tap.y > engine::Screen::height - 1)
          continue;
        engine::SceneObject* handler = ui.HandlerAt(tap);
        if (!handler || !handler->GetComponent<SpriteTapCatcher>()) continue;
        const glm::vec3 eye = camera->transform().position();
        engine::RaycastHit seen;
        if (engine::Physics::SphereCast(eye, 0.05f, glm::normalize(centre - eye), seen, 300.0f,
                                        engine::LayerMask::Bit(engine::Layers::Ragdoll))) {
          RagdollPartRefs* p = seen.collider ? seen.collider->gameObject()->GetComponent<RagdollPartRefs>() : nullptr;
          if (!p || p->gameObject()->GetComponentInParent<EnemyRefs>() != enemy) continue;
        }
        const float distance = glm::length(centre - eye);
        RagdollPartRefs* hit = TapAndFollow(tap);
        ++cases;
        const RagdollPartType got = hit ? hit->PartType : RagdollPartType::None;
        const bool sameEnemy = hit && hit->gameObject()->GetComponentInParent<EnemyRefs>() == enemy;
        EXPECT_TRUE(sameEnemy && got == part) << "enemy " << i << " at " << distance << " m: the arrow meets "
                                              << Name(got) << (hit && !sameEnemy ? " of another enemy" : "");
      }
      session_.End();
    }
  }
  EXPECT_GE(cases, kShippedLevels * 3 * 2) << "most first camps are in view";
}

}  // namespace
