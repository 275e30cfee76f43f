#include "app/WindowRunner.h"

#include <ostream>

#include "app/HeadlessRunner.h"

namespace app {

int RunWindow(const Options& options, std::ostream& out, std::ostream& err) {
  // TODO(window): open engine/platform/Window once it lands, build the scene through
  // GameSession, and run the frame loop at engine::Time::targetFrameRate with the real frame
  // time, rendering after each Tick; SIGINT/SIGTERM and closing the window both end in
  // GameSession::Quit(). Until then the game runs headless.
  err << "quiver: window mode not available yet; running headless\n";
  Options headless = options;
  headless.headless = true;
  return RunHeadless(headless, out, err);
}

}  // namespace app
