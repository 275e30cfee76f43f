#pragma once
// Spent effects made again from what they were when they came from their template. An effect
// that has played out (a collapsed tornado) is kept, inactive and out of the level, instead of
// being left behind; the next one of its kind takes it back: every object of its tree gets the
// template's active flag and local pose, every component the template's enabled flag, and the
// caller resets the few fields its own logic changes. Put back into the level and activated, it
// wakes like a fresh copy: its components are enabled in tree order (colliders enter the world
// anew, particle systems that play on awake draw their seeds in the same order), its objects
// come last in the level's order, and a steady fight makes no allocation for it.
#include "engine/core/SceneObject.h"

namespace EffectReuse {

// Gives `live` the flags and local poses of `tmpl`, which it was copied from; the root's own
// active flag is left to the caller (it activates the effect once placed). False (and `live`
// untouched) when the two trees no longer have the same shape; the caller then makes a new copy.
bool RestoreFromTemplate(engine::SceneObject& live, const engine::SceneObject& tmpl);

}  // namespace EffectReuse
