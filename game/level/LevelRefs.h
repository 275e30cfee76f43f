#pragma once
// Root component of a built level: the description's number and boss flag, the walking path
// and the stop positions found under the level once it is built.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/spline/Spline.h"
#include "game/level/StopPositionRefs.h"

class LevelRefs : public engine::Component {
  ENGINE_COMPONENT(LevelRefs)
 public:
  int levelIndex = 0;
  bool isBoss = false;
  engine::Ref<engine::Spline> path;  // on the level's "Path" child; lookups in world space
  std::vector<engine::Ref<StopPositionRefs>> stopPositions;
};
