#pragma once
// The hazards arrows summon: two meteors (with their shadow, glow, burst and fragments), the ice
// spikes, the hell portal with its hand, and the dragon with its colours.
namespace content {

void RegisterSummonTemplates();

}  // namespace content
