/*
 * Feeds the build kind, the installed root and --dev into the header's rule; an empty root means
 * not installed.
 */
#include "app/DeveloperAids.h"

#include "engine/assets/Assets.h"

namespace app {

bool DeveloperAidsByDefault() {
  return DeveloperAidsOn(QUIVER_DEVELOPMENT_BUILD != 0, !engine::Assets::InstalledRoot().empty(), false);
}

bool DeveloperAidsOn(const Options& options) {
  return options.dev || DeveloperAidsByDefault();
}

}  // namespace app
