#pragma once
// The arrow unlock bar.
// Its fields arrive with the behaviour that uses them.
#include "engine/core/Component.h"

class OpenBarRefs : public engine::Component {
  ENGINE_COMPONENT(OpenBarRefs)
 public:
};
