/*
 * Gives the trace a name for a component or object, or an empty string when there is none.
 */
#include "engine/core/Channel.h"

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace engine {

std::string TraceObjectName(const Component* c) {
  return c && c->gameObject() ? c->gameObject()->name() : "";
}
std::string TraceObjectName(const SceneObject* o) {
  return o ? o->name() : "";
}

}  // namespace engine
