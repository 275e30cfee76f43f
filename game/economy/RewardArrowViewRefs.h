#pragma once
// The reward-arrow offer.
// Its fields arrive with the behaviour that uses them.
#include "engine/core/Component.h"

class RewardArrowViewRefs : public engine::Component {
  ENGINE_COMPONENT(RewardArrowViewRefs)
 public:
};
