#pragma once
// The root of every arrow template: kind, models, effects, skill flag.
// Its fields arrive with the behaviour that uses them.
#include "engine/core/Component.h"

class ArrowRefs : public engine::Component {
  ENGINE_COMPONENT(ArrowRefs)
 public:
};
