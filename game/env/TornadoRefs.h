#pragma once
// The root of the tornado template: its kind and funnel collider.
// Its fields arrive with the behaviour that uses them.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"

class TornadoRefs : public engine::Component {
  ENGINE_COMPONENT(TornadoRefs)
 public:
  engine::Ref<engine::Collider> TornadoCollider;  // the funnel; caught enemies hang at its position
  float AliveTimer = 0.0f;                        // seconds of life left; holds enemies while >= 0
};
