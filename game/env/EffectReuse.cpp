/*
 * Resets a used effect in two passes over its tree and the template's: the first only compares,
 * the second writes, so a mismatch is found before anything changes.
 */
#include "game/env/EffectReuse.h"

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace EffectReuse {
namespace {

// Compares counts alone, not component types, so it relies on the copy having come from this
// template.
bool SameShape(const engine::SceneObject& live, const engine::SceneObject& tmpl) {
  if (live.childCount() != tmpl.childCount() || live.components().size() != tmpl.components().size()) return false;
  for (int i = 0; i < live.childCount(); ++i)
    if (!SameShape(*live.child(i), *tmpl.child(i))) return false;
  return true;
}

void Restore(engine::SceneObject& live, const engine::SceneObject& tmpl, bool root) {
  if (!root) live.SetActive(tmpl.activeSelf());
  engine::Transform& t = live.transform();
  t.SetLocalPosition(tmpl.transform().localPosition());
  t.SetLocalRotation(tmpl.transform().localRotation());
  t.SetLocalScale(tmpl.transform().localScale());
  // Components are paired by index; equal counts, checked beforehand, keep this within the
  // template's list.
  for (size_t i = 0; i < live.components().size(); ++i)
    live.components()[i]->SetEnabled(tmpl.components()[i]->enabled());
  for (int i = 0; i < live.childCount(); ++i) Restore(*live.child(i), *tmpl.child(i), false);
}

}  // namespace

bool RestoreFromTemplate(engine::SceneObject& live, const engine::SceneObject& tmpl) {
  if (!SameShape(live, tmpl)) return false;
  Restore(live, tmpl, true);
  return true;
}

}  // namespace EffectReuse
