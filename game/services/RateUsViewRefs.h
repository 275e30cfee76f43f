#pragma once
// The rate-us dialog.
// Its fields arrive with the behaviour that uses them.
#include "engine/core/Component.h"

class RateUsViewRefs : public engine::Component {
  ENGINE_COMPONENT(RateUsViewRefs)
 public:
};
