#include "app/Version.h"

namespace app {
const char* VersionString() {
  return "0.1.0";
}
}  // namespace app
