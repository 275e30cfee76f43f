#pragma once
// The sky over the player: the "Sky" object loaded for each level (its trigger, the effects of
// arrows that reach it, the barrage, the bolt and the day/night mask), the day and night sky box
// materials, and the weather and sky hider the player template carries.
#include "engine/core/SceneObject.h"

class PlayerRefs;

namespace content {

void RegisterSkyTemplates();

// Adds the weather effects (PlayerRefs.Weathers, WeathersAltrnative) and the sky hider under the
// player's root and its camera.
void AddPlayerSkyParts(engine::SceneObject& root, engine::SceneObject& camera, PlayerRefs& refs);

}  // namespace content
