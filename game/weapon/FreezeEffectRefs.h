#pragma once
// The freeze effect every enemy and the boss carry, disabled until frozen: the ice crust around
// the body and the shards shown when a frozen body shatters.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

class FreezeEffectRefs : public engine::Component {
  ENGINE_COMPONENT(FreezeEffectRefs)
 public:
  engine::Ref<engine::SceneObject> ice;
  engine::Ref<engine::SceneObject> icePieces;
};
