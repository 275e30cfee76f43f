#pragma once
// Plays a pop-up when its object starts: a quick grow from small, then a slow rise. Raises
// OnComplete once when the rise ends (scaled game time).
#include <glm/glm.hpp>

#include "engine/core/Channel.h"
#include "engine/core/Component.h"

class TextPopUpAnimation : public engine::Component {
  ENGINE_COMPONENT(TextPopUpAnimation)
 public:
  engine::Channel<> OnComplete{"TextPopUpAnimation", "OnComplete"};
  float growDuration = 0.2f;  // seconds
  float riseDuration = 0.6f;  // seconds
  float rise = 0.6f;          // metres upward over the rise

  bool isComplete() const { return complete_; }

 protected:
  void Start() override;

 private:
  bool complete_ = false;
};
