#pragma once
// The "Player" template: the archer seen from the first person. Its root walks the path at eye
// height; a capsule below it reaches the ground so stop positions and enemies can touch it.
namespace content {

inline constexpr const char* kPlayerTemplateKey = "Player";

void RegisterPlayerTemplate();

}  // namespace content
