#pragma once
// Loads arrows onto the bow: after every shot and every new bow (a full ReloadTime), and when the
// arrow kind changes (two thirds of it). At most one load routine runs at a time.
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

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  engine::Ref<BowFeature> bowFeature;
  engine::Ref<ArrowFeature> arrowFeature;
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<SaveAndLoadDataFeature> saveAndLoad;
  bool subscribed_ = false;
};
