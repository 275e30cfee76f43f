#pragma once
// Runs the game in a window at the target frame rate.
#include <iosfwd>

#include "app/Options.h"

namespace app {

int RunWindow(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace app
