#pragma once
// Loads arrows onto the bow: after every shot and every new bow (a full ReloadTime), and when the
// arrow kind changes (two thirds of it). At most one load routine runs at a time.
// Arrows come from spare copies of their template, made as the level is built (for each kind
// open to the player, as many as it took in a level so far) and kept inactive off the level: a
// load in a fight takes one and wakes it as a new copy would, instead of copying the template.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/weapon/EnumArrowType.h"

class BowFeature;
class ArrowFeature;
class LevelFeature;
class SaveAndLoadDataFeature;
class UIFeature;

class ReloadLogic : public engine::Component {
  ENGINE_COMPONENT(ReloadLogic)
 public:
  void TryToResetRewardArrow();
  void Reload();
  void SwithArrowType(EnumArrowType type);
  engine::Routine SpawnArrow(EnumArrowType type, bool isReload);
  void TryStopLoadCoroutine();

  engine::RoutineHandle currentReload;

  // Spare copies kept of a kind: the most it loaded in one level so far, and at least these.
  static constexpr size_t kSparesOfLoadedKind = 48;
  static constexpr size_t kSparesOfOpenKind = 12;
  static constexpr size_t kMaxSpareArrows = 192;  // of all kinds together

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  engine::Ref<BowFeature> bowFeature;
  engine::Ref<ArrowFeature> arrowFeature;
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<SaveAndLoadDataFeature> saveAndLoad;
  engine::Ref<UIFeature> uiFeature;
  bool subscribed_ = false;

  // Tops the spare copies of every kind up at a level's build (see kSparesOfLoadedKind).
  void KeepSpareArrows();
  // Makes spare copies of a kind up to `wanted` (within kMaxSpareArrows).
  void MakeSpareArrows(EnumArrowType type, size_t wanted);
  engine::SceneObject* ArrowTemplate(EnumArrowType type) const;
  struct KindDemand {
    EnumArrowType type;
    size_t loads;  // in this level
    size_t peak;   // in one level, before this one
  };
  KindDemand& Demand(EnumArrowType type);
  std::vector<KindDemand> demand_;
  // A spare copy of `tmpl` made as fresh, last under `parent` and awake; null when none is left.
  engine::SceneObject* TakeSpareArrow(const engine::SceneObject& tmpl, engine::SceneObject* parent);
  struct SpareArrow {
    engine::Ref<engine::SceneObject> tmpl;
    engine::Ref<engine::SceneObject> arrow;
  };
  std::vector<SpareArrow> spareArrows_;
  engine::Ref<engine::SceneObject> spareHolder_;  // inactive, so the copies under it sleep
};
