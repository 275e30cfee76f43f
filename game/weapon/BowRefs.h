#pragma once
// The root of every bow template: model, arrow spawn point, animator, price.
// Its fields arrive with the behaviour that uses them.
#include "engine/core/Component.h"

class BowRefs : public engine::Component {
  ENGINE_COMPONENT(BowRefs)
 public:
};
