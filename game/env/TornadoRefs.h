#pragma once
// The root of the tornado template: its kind and funnel collider.
// Its fields arrive with the behaviour that uses them.
#include "engine/core/Component.h"

class TornadoRefs : public engine::Component {
  ENGINE_COMPONENT(TornadoRefs)
 public:
};
