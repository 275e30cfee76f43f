#pragma once
// An aim mark of a tutorial step.
// Its fields arrive with the behaviour that uses them.
#include "engine/core/Component.h"

class AimRefs : public engine::Component {
  ENGINE_COMPONENT(AimRefs)
 public:
};
