#pragma once
// Turns the physics callbacks of its object into four channels. Each callback raises its
// channel if it has handlers and does nothing else. The collider argument is valid during the
// raise only.
#include <functional>

#include "engine/core/Channel.h"
#include "engine/physics/PhysicsCallbacks.h"

class CollisionCatcher : public engine::PhysicsCallbacks {
  ENGINE_COMPONENT(CollisionCatcher)
 public:
  engine::Channel<engine::Collider*> OnTriggerEnterEvent{"CollisionCatcher", "OnTriggerEnterEvent"};
  engine::Channel<engine::Collider*> OnTriggerExitEvent{"CollisionCatcher", "OnTriggerExitEvent"};
  engine::Channel<const engine::Collision&> OnCollisionEnterEvent{"CollisionCatcher", "OnCollisionEnterEvent"};
  engine::Channel<const engine::Collision&> OnCollisionExitEvent{"CollisionCatcher", "OnCollisionExitEvent"};

  using ColliderHandler = engine::Channel<engine::Collider*>::Handler;
  using CollisionHandler = engine::Channel<const engine::Collision&>::Handler;

  // Add operations take the owner whose destruction ends the subscription (may be null).
  void AddTriggerEnter(const engine::Component* owner, ColliderHandler h) {
    OnTriggerEnterEvent.Subscribe(owner, std::move(h));
  }
  void AddTriggerExit(const engine::Component* owner, ColliderHandler h) {
    OnTriggerExitEvent.Subscribe(owner, std::move(h));
  }
  void AddCollisionEnter(const engine::Component* owner, CollisionHandler h) {
    OnCollisionEnterEvent.Subscribe(owner, std::move(h));
  }
  void AddCollisionExit(const engine::Component* owner, CollisionHandler h) {
    OnCollisionExitEvent.Subscribe(owner, std::move(h));
  }
  void RemoveTriggerEnter(const engine::Component* owner) { OnTriggerEnterEvent.Unsubscribe(owner); }
  void RemoveTriggerExit(const engine::Component* owner) { OnTriggerExitEvent.Unsubscribe(owner); }
  void RemoveCollisionEnter(const engine::Component* owner) { OnCollisionEnterEvent.Unsubscribe(owner); }
  void RemoveCollisionExit(const engine::Component* owner) { OnCollisionExitEvent.Unsubscribe(owner); }

  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionExit(const engine::Collision& collision) override;
};
