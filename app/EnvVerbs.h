#pragma once
// Scenario verbs for the environment:
//   {"grant_arrow": "Demonic"}  loads an arrow of that kind on the bow at once, as a granted
//       reward arrow is loaded (any kind; the reward kinds have no select button until granted).
//   {"tap_ground": {"index": 0, "ahead": 1.5}}  taps the ground this many metres (default 1)
//       in front of the i-th (from 0) living enemy of the current stage, on the player's side.
namespace app {

// Adds the verbs to ScenarioVerbs (again is harmless). The runner calls it before preparing steps.
void RegisterEnvVerbs();

}  // namespace app
