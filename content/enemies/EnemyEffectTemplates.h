#pragma once
// What enemies show when hit: the freeze crust and shards, burn and shock effects on each enemy,
// and the templates the enemy settings name by key (pop-up texts, the shattered body, holy
// effects, the materials of frozen and dead enemies, the creatures and objects of the magic
// transformation).
#include "engine/core/SceneObject.h"

class EnemyRefs;
class FreezeEffectRefs;

namespace content {

// Adds the freeze effect (hidden), the burn and the shock effect (hidden) under an enemy root
// and stores them in its EnemyRefs. height: metres of the body.
void AddEnemyEffects(engine::SceneObject& root, EnemyRefs& refs, float height);

// Adds a hidden freeze effect (crust and shards) for a body of this height under root; girth
// widens the crust and the ring of shards (1 for an enemy).
FreezeEffectRefs* AddFreezeEffect(engine::SceneObject& root, float height, float girth);

// Registers the templates named in assets/EnemySettings.json, the alternative creatures excepted
// (those are enemies, registered with the enemy templates).
void RegisterEnemyEffectTemplates();

}  // namespace content
