#pragma once
// Object templates the level files place: the stop position and the scenery (ground, road,
// trees, rocks, fences, houses, bridges, camp props). Keys and sizes are listed in docs/levels.md;
// every template stands on the ground at its origin.
namespace content {

// Registers every template of this folder with engine::Assets (idempotent: a second call
// replaces the builders with identical ones).
void RegisterSceneryTemplates();

}  // namespace content
