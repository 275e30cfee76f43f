/*
 * Rebuilds the boss's list of hit parts from its ragdoll's object, or from its own when no ragdoll
 * is set.
 */
#include "game/enemy/BossRefs.h"

#include "game/enemy/Ragdoll.h"
#include "game/enemy/RagdollPartRefs.h"

void BossRefs::InitHitParts() {
  hitParts.clear();
  engine::SceneObject* body = ragdoll ? ragdoll->gameObject() : gameObject();
  if (!body) return;
  for (RagdollPartRefs* part : body->GetComponentsInChildren<RagdollPartRefs>(false)) hitParts.emplace_back(part);
}
