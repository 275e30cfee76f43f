#pragma once
// The sky object loaded by key "Sky".
// Its fields arrive with the behaviour that uses them.
#include "engine/core/Component.h"

class SkyRefs : public engine::Component {
  ENGINE_COMPONENT(SkyRefs)
 public:
};
