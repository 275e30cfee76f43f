#pragma once
// The level pieces arrows react with: water and explosive barrels (their look and colliders).
namespace content {

void RegisterHazardTemplates();

}  // namespace content
