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
  // The boss's health just changed (raise it after changing heathPoints); runs the health bar and
  // the death check. By the boss damage logic and the sky.
  engine::Channel<BossRefs*> OnBossGetDamage{"BossFeature", "OnBossGetDamage"};
  // Electric shock on the boss (costs 1 health, and stuns a living boss for 1.5 s); by the boss
  // damage logic and the sky.
  engine::Channel<BossRefs*> OnShockBoss{"BossFeature", "OnShockBoss"};
  // Kill the boss at once; by the revive reward (raise it before the run goes back to Running).
  // Only a living boss at the boss stage goes: it shrinks away in 0.4 s without a death check.
  // No arguments.
  engine::Channel<> OnKillBoss{"BossFeature", "OnKillBoss"};

  engine::Ref<PrincessRefs> princess;
  engine::Ref<BossRefs> boss;  // empty on a level without a boss
};
