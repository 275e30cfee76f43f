#pragma once
// Drawing data of one body part (see BodyShape.h); the renderer reads it.
#include "content/body/BodyShape.h"
#include "engine/core/Component.h"

namespace content {

class BodyPart : public engine::Component {
  ENGINE_COMPONENT(BodyPart)
 public:
  BodyShape shape;
  int index = 0;  // position in the body's part order
};

}  // namespace content
