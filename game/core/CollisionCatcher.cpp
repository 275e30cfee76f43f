/*
 * Forwards each physics callback to its own channel, with the argument unchanged and nothing
 * stored.
 */
#include "game/core/CollisionCatcher.h"

void CollisionCatcher::OnTriggerEnter(engine::Collider* other) {
  if (OnTriggerEnterEvent.HasHandlers()) OnTriggerEnterEvent.Raise(other);
}
void CollisionCatcher::OnTriggerExit(engine::Collider* other) {
  if (OnTriggerExitEvent.HasHandlers()) OnTriggerExitEvent.Raise(other);
}
// The collision is passed by reference, so a handler keeping its data must copy it.
void CollisionCatcher::OnCollisionEnter(const engine::Collision& collision) {
  if (OnCollisionEnterEvent.HasHandlers()) OnCollisionEnterEvent.Raise(collision);
}
void CollisionCatcher::OnCollisionExit(const engine::Collision& collision) {
  if (OnCollisionExitEvent.HasHandlers()) OnCollisionExitEvent.Raise(collision);
}
