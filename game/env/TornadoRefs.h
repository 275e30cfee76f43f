#pragma once
// The root of the tornado template: its kind, its two triggers with their catchers, the visual of
// each kind, the life left and the enemies it caught. Both colliders are direct children of the
// root, on the tornado layer, so a ray that hits one finds the tornado as the collider's parent.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "game/env/EnumTornadoType.h"

class CollisionCatcher;
class EnemyRefs;

class TornadoRefs : public engine::Component {
  ENGINE_COMPONENT(TornadoRefs)
 public:
  EnumTornadoType Type = EnumTornadoType::Default;
  engine::Ref<engine::Collider> TornadoCollider;  // the funnel (trigger); caught enemies hang at its position
  engine::Ref<CollisionCatcher> TornadoCather;    // trigger-enter of the funnel: changes the kind
  engine::Ref<engine::Collider> GroundCollider;   // the catching zone on the ground (trigger)
  engine::Ref<CollisionCatcher> GroundCather;     // trigger-enter of the ground zone: catches enemies
  engine::Ref<engine::SceneObject> DefaultTornado;
  engine::Ref<engine::SceneObject> FireTornado;
  engine::Ref<engine::SceneObject> IceTornado;
  engine::Ref<engine::SceneObject> ElectroTornado;
  engine::Ref<engine::SceneObject> BigTornado;
  float AliveTimer = 0.0f;                               // seconds of life left (scaled time); holds enemies while >= 0
  std::vector<engine::Ref<EnemyRefs>> EnemiesInTornado;  // every catch in order; never shortened, may repeat
};
