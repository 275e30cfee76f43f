#pragma once
// A button that offers a rewarded advertisement.
// Its fields arrive with the behaviour that uses them.
#include "engine/core/Component.h"

class RewardedButtonRefs : public engine::Component {
  ENGINE_COMPONENT(RewardedButtonRefs)
 public:
};
