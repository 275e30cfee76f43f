/*
 * Reacts to each level spawn by searching the level's objects, inactive ones included, for a boss
 * and a princess and storing them in the shared BossFeature. The boss event comes last, so its
 * handlers find both references already settled.
 */
#include "game/enemy/BossInitLogic.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/core/BossFeature.h"
#include "game/core/LevelFeature.h"
#include "game/enemy/BossRefs.h"
#include "game/enemy/PrincessRefs.h"
#include "game/level/LevelRefs.h"

void BossInitLogic::Awake() {
  engine::Scene* s = scene();
  levelFeature = s->Find<LevelFeature>();
  bossFeature = s->Find<BossFeature>();
  if (levelFeature && bossFeature) levelFeature->OnLevelSpawn.Subscribe(this, [this] { BossInit(); });
}

// Uses both features unchecked; Awake subscribes it only when both were found.
void BossInitLogic::BossInit() {
  BossFeature* hub = bossFeature.get();
  // Cleared before the search, so a level without a boss does not keep the last level's, and no
  // event is raised for it.
  hub->boss.Reset();
  hub->princess.Reset();
  LevelRefs* level = levelFeature->level.get();
  if (!level) return;
  BossRefs* boss = level->gameObject()->GetComponentInChildren<BossRefs>(true);
  if (!boss) return;
  hub->boss = boss;
  // The freeze needs a skin, and entry i of the effects goes with skin i.
  if (boss->skins.empty() || boss->burnEffects.size() != boss->skins.size() ||
      boss->shockEffects.size() != boss->skins.size())
    engine::Log::Warning("BOSS: '" + boss->gameObject()->name() + "' has " + std::to_string(boss->skins.size()) +
                         " skins, " + std::to_string(boss->burnEffects.size()) + " burn and " +
                         std::to_string(boss->shockEffects.size()) +
                         " shock effects; they must be as many, and at least one");
  if (PrincessRefs* princess = level->gameObject()->GetComponentInChildren<PrincessRefs>(true))
    hub->princess = princess;
  hub->OnBossInit.Raise();
}
