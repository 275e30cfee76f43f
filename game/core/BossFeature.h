#pragma once
// Hub of boss levels: the boss and the princess of the current level (empty on ordinary levels).
// BossRefs arguments are valid during the raise only.
#include "engine/core/Channel.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/enemy/BossRefs.h"
#include "game/enemy/PrincessRefs.h"

class BossFeature : public engine::Component {
  ENGINE_COMPONENT(BossFeature)
 public:
  // The boss of the new level is ready; by BossInitLogic on level spawn. No arguments.
  engine::Channel<> OnBossInit{"BossFeature", "OnBossInit"};
  // The boss's health just changed; by the boss damage logic and the sky.
  engine::Channel<BossRefs*> OnBossGetDamage{"BossFeature", "OnBossGetDamage"};
  // Electric shock on the boss; by the boss damage logic and the sky.
  engine::Channel<BossRefs*> OnShockBoss{"BossFeature", "OnShockBoss"};
  // Kill the boss at once; by the revive reward. No arguments.
  engine::Channel<> OnKillBoss{"BossFeature", "OnKillBoss"};

  engine::Ref<PrincessRefs> princess;
  engine::Ref<BossRefs> boss;  // empty on a level without a boss
};
