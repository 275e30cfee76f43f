#pragma once
// The arrow skill upgrade offer.
// Its fields arrive with the behaviour that uses them.
#include "engine/core/Component.h"

class UpgradeArrowViewRefs : public engine::Component {
  ENGINE_COMPONENT(UpgradeArrowViewRefs)
 public:
};
