#pragma once
// Finds the boss and the princess of every new level and announces the boss (OnBossInit), so
// that its attack and its hit parts are wired.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class LevelFeature;
class BossFeature;

class BossInitLogic : public engine::Component {
  ENGINE_COMPONENT(BossInitLogic)
 public:
  void BossInit();

 protected:
  void Awake() override;

 private:
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<BossFeature> bossFeature;
};
