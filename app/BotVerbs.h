#pragma once
// Scenario verbs of the autoplay bot:
//   {"tap_enemy": {"index": 0, "part": "Head"}}  taps the screen point of that part of the i-th
//       (from 0) living enemy of the current stage; fails naming the enemy when there is none.
//   {"autoplay": true}  hands the game to the bot; with "levels": N the step ends after N level
//       ends, otherwise the bot plays until the run ends.
namespace app {

// Adds the verbs to ScenarioVerbs (again is harmless). The runner calls it before preparing steps.
void RegisterBotVerbs();

}  // namespace app
