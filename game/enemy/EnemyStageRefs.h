#pragma once
// The root of each stage group of a level ("EnemyCamp" or "FinishCamp"): the enemies of that
// stage, filled when the level spawns.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class EnemyRefs;

class EnemyStageRefs : public engine::Component {
  ENGINE_COMPONENT(EnemyStageRefs)
 public:
  std::vector<engine::Ref<EnemyRefs>> enemies;
};
