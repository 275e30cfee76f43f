#pragma once
// What hits do to the boss: watches its hit parts, applies the boss's own hit rules (a head
// hit costs 4 with any kind, 8 with a holy arrow; a body hit costs 1 and fire burns, ice
// freezes, electro shocks), runs the health bar and the death check on every OnBossGetDamage,
// shows each change as a damage pop-up and a flash of the body, and removes the boss on a
// revive (OnKillBoss). Its timed routines (freeze, burn, shock, the music after the death) stop
// when the next level starts to spawn. Routines and tweens run in scaled game time.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/render/Material.h"
#include "game/feedback/EnumSound.h"

namespace engine {
class Collider;
}
class EnvFeature;
class EnemyFeature;
class BossFeature;
class VibroFeature;
class AudioFeature;
class ArrowFeature;
class LevelFeature;
class BossRefs;
class RagdollPartRefs;
class ArrowRefs;

class BossGetDamageLogic : public engine::Component {
  ENGINE_COMPONENT(BossGetDamageLogic)
 public:
  // Seconds after the death until the music goes back to the level's own track.
  static constexpr float kMusicBackDelay = 1.0f;
  // Template of the damage pop-up shown over the boss (an EnemyTextRefs whose label is set to
  // the points lost).
  static constexpr const char* kDamageTextKey = "BossDamageText";

  void SubscribePartsCatcher();
  void PartCollision(BossRefs* boss, RagdollPartRefs* hitPart, engine::Collider* hitterCollider);
  void ArrowHit(BossRefs* boss, RagdollPartRefs* hitPart, ArrowRefs* arrow);
  void UpdateAliveStatus(BossRefs* boss);
  void KillBoss();

  engine::Routine Freeze(engine::Ref<BossRefs> boss);
  engine::Routine DelayFireDamage(engine::Ref<BossRefs> boss);
  engine::Routine Shock(engine::Ref<BossRefs> boss);

 protected:
  void Awake() override;

 private:
  void ShowDamage(BossRefs* boss, int lost);
  void PlaySound(EnumSound sound);
  void VibrateLight();
  void VibrateHard();
  engine::MaterialPtr MaterialByKey(const std::string& key);
  engine::SceneObject* LevelRoot() const;
  bool IsBossStage() const;

  engine::Ref<EnvFeature> envFeature;
  engine::Ref<EnemyFeature> enemyFeature;
  engine::Ref<BossFeature> bossFeature;
  engine::Ref<VibroFeature> vibroFeature;
  engine::Ref<AudioFeature> audioFeature;
  engine::Ref<ArrowFeature> arrowFeature;
  engine::Ref<LevelFeature> levelFeature;
};
