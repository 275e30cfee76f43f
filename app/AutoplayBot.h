#pragma once
// A bot that plays the game the way a player does: only taps on the screen and clicks on UI
// buttons, never by touching the game's state. In the lobby it presses Start; during a run it
// picks the nearest living enemy of the current stage that walks at the player (frozen ones,
// which stand still, last; one with an arrow on its way only when no other is left), loads the
// open arrow kind that harms that enemy most, aims where the enemy will be (its chest when the
// kind kills with a body hit, else its head; the other one after a miss), never taps on a
// button lying over the aim point, and taps when the bow is loaded, at a human pace. After a win
// it presses No thanks or Next, after a loss Retry.
//
// Call Update() once per frame, before the scene ticks. Delays are in unscaled game seconds
// (a player's reactions do not slow down with the game's slow motion).
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "game/core/EnumLevelState.h"
#include "game/enemy/EnumEnemyType.h"
#include "game/enemy/RagdollPartType.h"
#include "game/weapon/EnumArrowType.h"

namespace engine {
class Scene;
}
class EnemyRefs;
class EnemyFeature;
class LevelFeature;
class BowFeature;
class ArrowFeature;
class SaveAndLoadDataFeature;
class UIFeature;
namespace content::ui {
class AdCard;
}

namespace app {

class AutoplayBot {
 public:
  struct LevelResult {
    int level = 0;  // 1-based level number as the player sees it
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
  // The kind a player loads against an enemy of this element, among the open kinds: one whose
  // body hit kills (an instant kill or a burn), else the plain arrow.
  static EnumArrowType BestArrowFor(EnumEnemyType enemy, const std::vector<EnumArrowType>& open);
  // True when a body hit of this kind kills an enemy of this element (at once or by burning).
  static bool BodyHitKills(EnumArrowType arrow, EnumEnemyType enemy);

 private:
  void UpdateLobby();
  void UpdateRunning();
  void UpdateEnd(bool won);
  void OnStateChange(EnumLevelState from, EnumLevelState to);
  EnemyRefs* PickTarget();
  // Taps where the loaded arrow will meet the target; with onlyCheck only tells whether some part
  // of it can be reached by a tap on the shooting area.
  bool TapAt(EnemyRefs& target, bool onlyCheck = false);
  // Presses the button of a better kind for this enemy; true when it did.
  bool TrySwitchArrow(const EnemyRefs& target);
  const std::vector<EnumArrowType>& OpenArrowKinds();
  bool ShotOnItsWay(const EnemyRefs& e) const;
  bool TryClick(const std::string& path);
  double Delay(double lo, double hi);

  bool FindFeatures();
  // While a full-screen ad is open: closes it once it may (after the reward, if it has one).
  // True while the ad covers the game.
  bool UpdateAd();

  engine::Scene& scene_;
  // The hubs live as long as the scene; looked up once (a scene search walks every object).
  engine::Ref<LevelFeature> level_;
  engine::Ref<BowFeature> bow_;
  engine::Ref<ArrowFeature> arrows_;
  engine::Ref<EnemyFeature> enemies_;
  engine::Ref<SaveAndLoadDataFeature> save_;
  engine::Ref<UIFeature> ui_;
  engine::Ref<content::ui::AdCard> adCard_;
  std::mt19937_64 rng_;
  EnumLevelState lastState_ = EnumLevelState::None;
  double nextActionAt_ = 0.0;  // unscaled game time of the next allowed tap or click
  double runStartedAt_ = 0.0;
  int levelAtStart_ = 0;
  int shots_ = 0;

  // The current target and the shots at it.
  engine::Ref<EnemyRefs> target_;
  int targetShots_ = 0;
  int targetHealthAtShot_ = 0;
  bool waitingForLoad_ = true;
  // Arrows on their way: the enemy aimed at and the scaled game time by which the arrow has
  // landed (a player watches it fly before shooting at that enemy again).
  struct ShotInFlight {
    engine::Ref<EnemyRefs> enemy;
    double landsBy = 0.0;
  };
  std::vector<ShotInFlight> inFlight_;
  bool switchedSinceShot_ = false;                        // the arrow kind has been changed since the last shot
  std::vector<std::pair<float, EnemyRefs*>> candidates_;  // working lists, reused every frame
  std::vector<EnumArrowType> openKinds_;

  std::vector<LevelResult> results_;
};

}  // namespace app
