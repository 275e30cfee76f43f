#pragma once
// A bot that plays the game the way a player does: only taps on the screen and clicks on UI
// buttons, never by touching the game's state. In the lobby it presses Start; during a run it
// picks the nearest living enemy of the current stage that walks at the player, aims at its head (or its chest after a
// miss) and taps when the bow is loaded, at a human pace; after a win it presses No thanks or
// Next, after a loss Retry.
//
// Call Update() once per frame, before the scene ticks. Delays are in unscaled game seconds
// (a player's reactions do not slow down with the game's slow motion).
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "game/core/EnumLevelState.h"
#include "game/enemy/RagdollPartType.h"

namespace engine {
class Scene;
}
class EnemyRefs;
class EnemyFeature;
class LevelFeature;
class BowFeature;
class ArrowFeature;
class SaveAndLoadDataFeature;

namespace app {

class AutoplayBot {
 public:
  struct LevelResult {
    int level = 0;         // 1-based level number as the player sees it
    bool won = false;
    double seconds = 0.0;  // game seconds (unscaled) from Start to the end of the run
    int shots = 0;         // taps made with a loaded bow
  };

  explicit AutoplayBot(engine::Scene& scene, uint64_t seed = 1);

  void Update();

  const std::vector<LevelResult>& results() const { return results_; }
  int levelsEnded() const { return static_cast<int>(results_.size()); }
  // Called at each level end, after the result has been stored.
  std::function<void(const LevelResult&)> onLevelEnd;

  // "level 3: won in 24.5 s, 9 shots"
  static std::string Describe(const LevelResult& r);
  // "autoplay: 3 levels, 2 won, 1 lost, 71.2 s, 27 shots"
  static std::string Summary(const std::vector<LevelResult>& results);

  // The i-th (from 0) living enemy of the current stage, or nullptr.
  static EnemyRefs* LivingEnemy(engine::Scene& scene, int index, int* livingCount = nullptr);
  static EnemyRefs* LivingEnemy(EnemyFeature* feature, int index, int* livingCount = nullptr);
  // World position of the enemy's part of that type (its root when it has no such part).
  static glm::vec3 PartPosition(EnemyRefs& enemy, RagdollPartType part);
  // "Head", "Chest", "Arm", "Foot" -> type; false for other names.
  static bool ParsePart(const std::string& name, RagdollPartType& out);

 private:
  void UpdateLobby();
  void UpdateRunning();
  void UpdateEnd(bool won);
  void OnStateChange(EnumLevelState from, EnumLevelState to);
  EnemyRefs* PickTarget();
  bool TapAt(EnemyRefs& target);
  bool TryClick(const std::string& path);
  double Delay(double lo, double hi);

  bool FindFeatures();

  engine::Scene& scene_;
  // The hubs live as long as the scene; looked up once (a scene search walks every object).
  engine::Ref<LevelFeature> level_;
  engine::Ref<BowFeature> bow_;
  engine::Ref<ArrowFeature> arrows_;
  engine::Ref<EnemyFeature> enemies_;
  engine::Ref<SaveAndLoadDataFeature> save_;
  std::mt19937_64 rng_;
  EnumLevelState lastState_ = EnumLevelState::None;
  double nextActionAt_ = 0.0;  // unscaled game time of the next allowed tap or click
  double runStartedAt_ = 0.0;
  int levelAtStart_ = 0;
  int shots_ = 0;

  // The current target, its last seen root position and the velocity estimate for leading.
  engine::Ref<EnemyRefs> target_;
  glm::vec3 lastTargetPos_{0.0f};
  glm::vec3 targetVelocity_{0.0f};
  double lastSeenAt_ = -1.0;
  int targetShots_ = 0;
  int targetHealthAtShot_ = 0;
  bool waitingForLoad_ = true;

  std::vector<LevelResult> results_;
};

}  // namespace app
