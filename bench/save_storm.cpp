// Saves a player record into a preference store over and over, for bench/save_kills.py to kill
// at random moments: each record carries a counter, written to standard output (one line, no
// buffering) once its save has returned, so a check after the kill knows what must be on disk.
//
//   save_storm <store file> [first counter]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "game/core/SaveAndLoadDataFeature.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: save_storm <store file> [first counter]\n");
    return 2;
  }
  engine::Log::SetConsoleLevel(engine::LogLevel::Error);
  engine::Prefs::Open(argv[1]);
  const int dataVersion = SaveAndLoadDataFeature{}.dataVersion;
  for (long n = argc > 2 ? std::atol(argv[2]) : 1;; ++n) {
    // Records of different sizes, so that a torn write would show as bad JSON.
    const nlohmann::json record = {{"dataVersion", dataVersion},
                                   {"completeLevelsCount", n},
                                   {"earnerdMoneyCount", n * 10},
                                   {"padding", std::string(static_cast<size_t>(200 + (n % 13) * 700), 'x')}};
    engine::Prefs::SetString("StoredData", record.dump());
    const std::string ack = std::to_string(n) + "\n";
    if (::write(STDOUT_FILENO, ack.data(), ack.size()) < 0) return 1;
  }
}
