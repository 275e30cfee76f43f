#pragma once
// One run of the game, shared by the window and the headless runner: the data folder, the
// preference store (seeded with a scenario's record), the log file, settings overrides, the
// random seed, the scene and the quit at the end.
#include <memory>
#include <optional>
#include <string>

#include "app/DeveloperAids.h"
#include "app/Options.h"
#include "app/Scenario.h"

namespace engine {
class Scene;
}

namespace app {

class GameSession {
 public:
  GameSession();
  ~GameSession();  // ends the session if End() was not called
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // `dataDir` empty: a fresh temporary folder, removed by End(). `scenario` may be null.
  // False with an error when the data folder cannot be made.
  bool Begin(const std::string& dataDir, uint64_t seed, const Scenario* scenario, std::string& error);
  const std::string& dataDir() const { return dataDir_; }
  // Set before Begin: the window's person (or the bot) acts on the ad card; headless the
  // scenario's "ads" script does.
  bool interactiveAds = false;
  // Set before BuildScene: the level-jump buttons and the frame-rate label (DeveloperAids.h).
  bool developerAids = DeveloperAidsByDefault();

  // Builds the game's scene (after Begin). The scene lives until End().
  engine::Scene& BuildScene();
  engine::Scene* scene() { return scene_.get(); }

  // The app quits as a player closing it would: the quit notification goes out once, so the
  // record is saved. End() quits too if this was not called.
  void Quit();
  // Destroys the scene and closes the store and the log file.
  void End();
  // After End(): why analytics events could not be kept ("<file>: write failed (...)"), or empty.
  const std::string& analyticsError() const { return analyticsError_; }

 private:
  std::string dataDir_;
  std::string analyticsError_;
  bool temporaryDir_ = false;
  bool begun_ = false;
  std::unique_ptr<engine::Scene> scene_;
};

}  // namespace app
