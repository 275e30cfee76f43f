#pragma once
// The princess waiting in her cage at the end of a boss level: her animator (bool "isDance"), the
// kiss effect, and the cage's pieces, kinematic until she is freed.
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"

class PrincessRefs : public engine::Component {
  ENGINE_COMPONENT(PrincessRefs)
 public:
  engine::Ref<engine::Animator> princessAnimator;
  engine::Ref<engine::ParticleSystem> kiss;
  std::vector<engine::Ref<engine::Rigidbody>> cagePartRefs;
};
