/*
 * Joins the sprite render list on enable and leaves on disable; the destructor's second removal
 * finds nothing then.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/render/RenderList.h"

namespace engine {

SpriteRenderer::~SpriteRenderer() {
  RenderList<SpriteRenderer>::Remove(this);
}
void SpriteRenderer::OnEnable() {
  RenderList<SpriteRenderer>::Add(this);
}
void SpriteRenderer::OnDisable() {
  RenderList<SpriteRenderer>::Remove(this);
}

}  // namespace engine
