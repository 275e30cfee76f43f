#pragma once
// The princess waiting at the end of a boss level.
// Its fields arrive with the behaviour that uses them.
#include "engine/core/Component.h"

class PrincessRefs : public engine::Component {
  ENGINE_COMPONENT(PrincessRefs)
 public:
};
