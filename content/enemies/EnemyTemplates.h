#pragma once
// Enemy templates of the four elements, the boss and the princess, on the humanoid body.
// The element reads by shape as well as colour: Default wears a round helmet, Fire a flame crest,
// Ice crystal spikes, Electro a lightning antenna.
namespace content {

void RegisterEnemyTemplates();

}  // namespace content
