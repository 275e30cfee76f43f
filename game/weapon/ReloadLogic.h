#pragma once
// Loads arrows onto the bow: after every shot and every new bow (a full ReloadTime), and when the
// arrow kind changes (two thirds of it). At most one load routine runs at a time.
// Arrows come from spare copies of the loaded kind's template, made as the level is built (and
// when the kind changes) and kept inactive off the level: a load in a fight takes one and wakes
// it as a new copy would, instead of copying the template then.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/weapon/EnumArrowType.h"

class BowFeature;
class ArrowFeature;
class LevelFeature;
class SaveAndLoadDataFeature;

class ReloadLogic : public engine::Component {
  ENGINE_COMPONENT(ReloadLogic)
 public:
  void TryToResetRewardArrow();
  void Reload();
  void SwithArrowType(EnumArrowType type);
  engine::Routine SpawnArrow(EnumArrowType type, bool isReload);
  void TryStopLoadCoroutine();

  engine::RoutineHandle currentReload;

  static constexpr size_t kSpareArrows = 32;     // of the loaded kind: more than a level's shots, as a rule
  static constexpr size_t kMaxSpareArrows = 48;  // of all kinds together

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  engine::Ref<BowFeature> bowFeature;
  engine::Ref<ArrowFeature> arrowFeature;
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<SaveAndLoadDataFeature> saveAndLoad;
  bool subscribed_ = false;

  // Tops the spare copies of a kind up to kSpareArrows (at a level's build and a change of kind).
  void KeepSpareArrows(EnumArrowType type);
  // A spare copy of `tmpl` made as fresh, last under `parent` and awake; null when none is left.
  engine::SceneObject* TakeSpareArrow(const engine::SceneObject& tmpl, engine::SceneObject* parent);
  struct SpareArrow {
    engine::Ref<engine::SceneObject> tmpl;
    engine::Ref<engine::SceneObject> arrow;
  };
  std::vector<SpareArrow> spareArrows_;
  engine::Ref<engine::SceneObject> spareHolder_;  // inactive, so the copies under it sleep
};
