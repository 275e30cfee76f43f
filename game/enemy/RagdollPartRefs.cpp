#include "game/enemy/RagdollPartRefs.h"

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace {

// A small decimal identifier per scene object for log lines, handed out in the order objects
// are first named (so the same run names the same objects alike).
long long InstanceId(const engine::SceneObject* o) {
  struct Slot {
    std::weak_ptr<engine::LifeToken> life;
    long long id;
  };
  static std::unordered_map<const engine::SceneObject*, Slot> ids;
  static long long next = 1;
  auto it = ids.find(o);
  if (it != ids.end() && !it->second.life.expired() && it->second.life.lock() == o->life()) return it->second.id;
  const long long id = next++;
  ids[o] = Slot{o->life(), id};
  return id;
}

}  // namespace

void RagdollPartRefs::InitPart() {
  engine::SceneObject* o = gameObject();
  CollisionCatcher = o->GetComponent<::CollisionCatcher>();
  Rigidbody = o->GetComponent<engine::Rigidbody>();
  Collider = o->GetComponent<engine::Collider>();
  if (!CollisionCatcher || !Rigidbody || !Collider)
    engine::Log::Warning("Отсутсвует часть рагдола " + std::to_string(InstanceId(o)));
}
