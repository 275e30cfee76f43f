#pragma once
// What a hit does to an enemy: watches every body part of every enemy, applies the arrow hit
// rules (head shot, instant kill, damage, immunity, elemental reaction, magic transformation,
// knock-back) and meteor kills, runs the single death check on OnGetDamage, shows the pop-up
// texts, removes the current stage on a revive, and carries out the elemental status effects
// (freeze, shatter, burn, shock, holy). All its timed routines stop when the next level starts
// to spawn. Routines and tweens run in scaled game time.
#include <string>
#include <vector>

#include <glm/glm.hpp>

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
class VibroFeature;
class AudioFeature;
class ArrowFeature;
class LevelFeature;
class EnemyRefs;
class EnemyStageRefs;
class RagdollPartRefs;
class ArrowRefs;

class EnemyGetDamageLogic : public engine::Component {
  ENGINE_COMPONENT(EnemyGetDamageLogic)
 public:
  // The columns of the hit table as predicates.
  static bool isArrowGetHeadShot(const ArrowRefs* arrow);
  static bool isArrowGetDamage(const ArrowRefs* arrow);
  static bool isArrowHasKinematic(const ArrowRefs* arrow, const EnemyRefs* enemy);

  void SubscribePartsCatcherOnEnemies();
  void SubscribePartsCatcherOnEnemy(EnemyRefs* enemy);
  void PartCollision(EnemyRefs* enemy, RagdollPartRefs* hitPart, engine::Collider* hitterCollider);
  void ArrowHitReaction(EnemyRefs* enemy, RagdollPartRefs* hitPart, ArrowRefs* arrow);
  void HeadShot(EnemyRefs* enemy);
  void CriticalShot(EnemyRefs* enemy);
  void UpdateAliveStatus(EnemyRefs* enemy, glm::vec3 deadInertion);

  void MagicHitActions(EnemyRefs* oldEnemy, ArrowRefs* arrow);
  engine::Routine InstatiateAlternativeEnemy(std::string key, engine::Ref<EnemyRefs> oldEnemy,
                                             engine::Ref<EnemyStageRefs> oldEnemyStage, glm::vec3 offset,
                                             engine::Ref<ArrowRefs> arrow);
  void DublicateEnemyState(EnemyRefs* newEnemy, EnemyRefs* oldEnemy);
  void ResetEnemyEffects(EnemyRefs* enemy);
  void KillEnemiesOnCurrentStage();

  void ShowLethalText(EnemyRefs* enemy);
  void ShowHeadShotText(EnemyRefs* enemy);
  void ShowImmuneText(EnemyRefs* enemy);

  // Status effects.
  void Freeze(EnemyRefs* enemy, bool isGenereteIceFragments);
  void FreezeDead(EnemyRefs* enemy, bool isHideEnemy);
  engine::Routine FireFreezedDead(engine::Ref<EnemyRefs> enemy);
  void FireHitActions(EnemyRefs* enemy, float delayDeath);
  engine::Routine DelayFireDamage(engine::Ref<EnemyRefs> enemy, float delayDeath);
  engine::Routine Shock(engine::Ref<EnemyRefs> enemy, float shockDuration);
  void HolyHitActions(EnemyRefs* enemy, bool isBeem);
  engine::Routine HolyEffect(engine::Ref<EnemyRefs> enemy, bool isBeem);

  // How many draws the magic transformation makes for a regular enemy of another element
  // before it settles for an object instead (the key list may hold no other element).
  static constexpr int kMaxMagicRedraws = 32;

 protected:
  void Awake() override;

 private:
  void ShowText(EnemyRefs* enemy, const std::string& key);
  void SetSkinMaterial(EnemyRefs* enemy, const std::string& key);
  engine::MaterialPtr MaterialByKey(const std::string& key);
  void PlaySound(EnumSound sound);
  void GetDamage(EnemyRefs* enemy, glm::vec3 inertion = glm::vec3(0.0f));
  engine::SceneObject* LevelRoot() const;

  engine::Ref<EnvFeature> envFeature;
  engine::Ref<EnemyFeature> enemyFeature;
  engine::Ref<VibroFeature> vibroFeature;
  engine::Ref<AudioFeature> audioFeature;
  engine::Ref<ArrowFeature> arrowFeature;
  engine::Ref<LevelFeature> levelFeature;

  // Pop-up texts come from spare copies of their template, made as the level is built (for each
  // text, as many as one level showed so far, and at least kSpareTexts) and kept inactive off the
  // level: a text in a fight takes one and wakes it as a new copy would.
  static constexpr int kSpareTexts = 12;
  void KeepSpareTexts();
  engine::SceneObject* TakeSpareText(const engine::SceneObject& tmpl, engine::SceneObject* parent);
  struct SpareText {
    engine::Ref<engine::SceneObject> tmpl;
    engine::Ref<engine::SceneObject> text;
  };
  struct TextDemand {
    engine::Ref<engine::SceneObject> tmpl;
    int shown = 0;  // in this level
    int peak = 0;   // in one level, before this one
  };
  std::vector<SpareText> spareTexts_;
  std::vector<TextDemand> textDemand_;
  engine::Ref<engine::SceneObject> spareTextHolder_;  // inactive, so the copies under it sleep

  // The frozen body a shattered enemy leaves comes from spare copies made the same way, one for
  // every enemy of the level (each one shatters once at most), under the same holder.
  void KeepSpareFrozenSkins();
  engine::SceneObject* TakeSpareFrozenSkin(const engine::SceneObject& tmpl, engine::SceneObject* parent);
  std::vector<engine::Ref<engine::SceneObject>> spareFrozenSkins_;
  engine::Ref<engine::SceneObject> frozenSkinTemplate_;  // what the spares are copies of
};
