#pragma once
// Whether a run gets the developer aids: the level-jump buttons ("<" and ">", with the ad
// network's debugger button) and the frame-rate label. A development build run from its build
// folder has them; a player's build (Release, MinSizeRel: what ./play makes) and an installed game
// do not, unless started with --dev.
#include "app/Options.h"

namespace app {

// This executable's own default: a development build that is not an installed game.
bool DeveloperAidsByDefault();

// The rule itself, for a build of this kind, installed or not, with or without --dev.
constexpr bool DeveloperAidsOn(bool developmentBuild, bool installed, bool devFlag) {
  return devFlag || (developmentBuild && !installed);
}

// For this run: --dev, or the executable's default.
bool DeveloperAidsOn(const Options& options);

}  // namespace app
