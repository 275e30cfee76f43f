#pragma once
// The bow shop screen.
// Its fields arrive with the behaviour that uses them.
#include "engine/core/Component.h"

class ShopViewRefs : public engine::Component {
  ENGINE_COMPONENT(ShopViewRefs)
 public:
};
