#pragma once
// Scenario verbs of the autoplay bot:
//   {"tap_enemy": {"index": 0, "part": "Head"}}  taps so that the arrow meets that part of the i-th
//       (from 0) living enemy of the current stage where the part will be when the arrow arrives
//       (a walking enemy is led); fails naming the enemy when there is none.
//   {"autoplay": true}  hands the game to the bot; with "levels": N the step ends after N level
//       ends, otherwise the bot plays until the run ends.
#include <string>

#include <glm/glm.hpp>

#include "game/enemy/RagdollPartType.h"

namespace engine {
class Scene;
}
class EnemyRefs;

namespace app {

// The centre of the enemy's part of that type (its collider's centre; the middle of its body
// when it has no such part), in world space.
glm::vec3 PartCentre(EnemyRefs& enemy, RagdollPartType part);

// The screen point (pixels, origin bottom left) to tap so that the loaded arrow meets the part's
// centre where it will be when the arrow arrives: the arrow leaves from the bow, not the eye, so
// the tap is the eye's ray parallel to the arrow's line, less BowSettings.AimCorrector. False,
// with why, when there is no camera or the point is behind it.
bool LeadTap(engine::Scene& scene, EnemyRefs& enemy, RagdollPartType part, glm::vec2& tap, std::string& why);

// Adds the verbs to ScenarioVerbs (again is harmless). The runner calls it before preparing steps.
void RegisterBotVerbs();

}  // namespace app
