#pragma once
// The level pieces arrows react with: water and explosive barrels (their look, colliders and
// effects), and the tornado that tornado arrows raise.
namespace content {

void RegisterHazardTemplates();

}  // namespace content
