// quiver: the game in a window, or headless for tests, bots and replays (see README.md).
#include <iostream>

#include "app/HeadlessRunner.h"
#include "app/HeapReserve.h"
#include "app/Options.h"
#include "app/WindowRunner.h"

int main(int argc, char** argv) {
  app::ReserveHeap(64ul << 20);  // a whole run's objects, 30 levels headless: about 40 MB
  app::Options options;
  if (auto code = app::ParseOptions(argc, argv, options, std::cout, std::cerr)) return *code;
  return options.headless ? app::RunHeadless(options, std::cout, std::cerr)
                          : app::RunWindow(options, std::cout, std::cerr);
}
