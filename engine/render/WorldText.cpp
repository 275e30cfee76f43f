/*
 * Registers a text with its render list while it is enabled, and unregisters it again on
 * destruction.
 */
#include "engine/render/WorldText.h"

#include "engine/render/RenderList.h"

namespace engine {

WorldText::~WorldText() {
  RenderList<WorldText>::Remove(this);
}
void WorldText::OnEnable() {
  RenderList<WorldText>::Add(this);
}
void WorldText::OnDisable() {
  RenderList<WorldText>::Remove(this);
}

}  // namespace engine
