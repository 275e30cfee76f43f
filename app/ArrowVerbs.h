#pragma once
// Scenario verbs of the arrow buttons:
//   {"select_arrow": "Fire"}  presses the play screen's button of that arrow kind, as a tap would.
// The step fails with a reason when the kind is unknown, has no button or its button is locked.
#include <string>

#include "game/weapon/EnumArrowType.h"

namespace app {

// Adds the verbs to ScenarioVerbs (again is harmless). The runner calls it before preparing steps.
void RegisterArrowVerbs();

// "Default" .. "Demonic" (case sensitive); false for any other name.
bool ParseArrowKind(const std::string& name, EnumArrowType& out);

}  // namespace app
