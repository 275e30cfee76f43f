#pragma once
// A bot that plays the game the way a player does: only taps on the screen and clicks on UI
// buttons, never by touching the game's state. In the lobby it presses Start; during a run it
// picks the nearest living enemy of the current stage that walks at the player (frozen ones,
// which stand still, last; one with an arrow on its way only when no other is left), loads the
// open arrow kind that harms that enemy most, aims where the enemy will be (its chest when the
// kind kills with a body hit, else its head; the other one after a miss), never taps on a
// button lying over the aim point, and taps when the bow is loaded, at a human pace. A walking
// boss is shot at when it is the nearest walker (or the others only wait): an ice arrow in its
// chest first when ice is open, then head shots, the aim raised or lowered by how far its arrows
// went in below or above the point aimed at. A tutorial step on screen is followed: the button
// its hint points at, then its aim marks in turn once the bow is loaded. After a win it presses
// No thanks or Next, after a loss Retry. A legendary-arrow offer in the lobby it plays: the shot
// when the holy arrow stands under the aim, the ad watched, then the level with that arrow. In the
// lobby, before Start, it buys the cheapest bow paid with money that it does not own once the
// balance covers it (a thrifty player: no ads for bows, no saving past it).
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
class Camera;
class Scene;
class Transform;
}  // namespace engine
class EnemyRefs;
class EnemyFeature;
class BossRefs;
class BossFeature;
class ArrowRefs;
class LevelFeature;
class BowFeature;
class ArrowFeature;
class SaveAndLoadDataFeature;
class UIFeature;
class TutorialFeature;
class PlayerFeature;
class ShootGameLogic;
class RewardArrowLogic;
class AdsFeature;
class ExplosionRefs;
class WaterRefs;
class LevelRefs;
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
  // Every living enemy of the current stage, in the order LivingEnemy counts them (out is cleared).
  static void LivingEnemies(EnemyFeature* feature, std::vector<EnemyRefs*>& out);
  // World position of the enemy's part of that type (its root when it has no such part).
  static glm::vec3 PartPosition(EnemyRefs& enemy, RagdollPartType part);
  // "Head", "Chest", "Arm", "Foot" -> type; false for other names.
  static bool ParsePart(const std::string& name, RagdollPartType& out);
  // The kind a player loads against an enemy of this element, among the open kinds: one whose
  // body hit kills (an instant kill or a burn), else the plain arrow.
  static EnumArrowType BestArrowFor(EnumEnemyType enemy, const std::vector<EnumArrowType>& open);
  // True when a body hit of this kind kills an enemy of this element (at once or by burning).
  static bool BodyHitKills(EnumArrowType arrow, EnumEnemyType enemy);

  // The boss of the level while it is alive and has come alive (walking, or frozen or shocked
  // on its way), or nullptr.
  static BossRefs* ActiveBoss(BossFeature* feature);
  // World position of the boss's hit part of that type (its root when it has none).
  static glm::vec3 PartPosition(BossRefs& boss, RagdollPartType part);
  // The kind a player loads against the boss: ice on a walking boss (a body hit stands it still
  // for about 3 s, time for head shots that need no lead); otherwise, as every kind takes 4 with
  // a head hit, the one whose body hit (the usual miss) hurts most: fire (1 now, 2 when the
  // burn ends), then electro (2, and the boss stands stunned), else the plain arrow.
  static EnumArrowType BestArrowForBoss(const std::vector<EnumArrowType>& open, bool bossWalks);

 private:
  void UpdateLobby();
  void UpdateRunning();
  // A tutorial step on screen: presses the button its pointer hint shows, taps its aim marks in
  // turn once the bow is loaded, and waits while it holds the controls; true while it does.
  bool UpdateTutorial();
  void UpdateEnd(bool won);
  bool UpdateEconomy();  // the skill offer and the bonus shot; true while they hold the screen
  // The bow shop, from the lobby: the cheapest bow paid with money that is not owned yet, bought
  // once the balance covers it. True while the shop holds the bot (opening it, choosing, buying).
  bool UpdateShop();
  // The item button of that bow, or -1 when there is none or the balance does not cover it.
  int NextBowToBuy() const;
  bool UpdateRewardArrow();  // the legendary-arrow offer in the lobby; true while it is open
  void OnStateChange(EnumLevelState from, EnumLevelState to);
  EnemyRefs* PickTarget();
  // Notes a walker of the stage being seen (lastWalkerAt_) as PickTarget does, on frames that
  // need no target.
  void NoteWalkers();
  // Taps where the loaded arrow will meet the target; with onlyCheck only tells whether some part
  // of it can be reached by a tap on the shooting area.
  bool TapAt(EnemyRefs& target, bool onlyCheck = false);
  // Presses the button of a better kind for this enemy; true when it did.
  bool TrySwitchArrow(const EnemyRefs& target);
  const std::vector<EnumArrowType>& OpenArrowKinds();
  // Whether that kind is among OpenArrowKinds() (without making the list).
  bool KindOpen(EnumArrowType kind) const;
  bool ShotOnItsWay(const EnemyRefs& e) const;
  bool TryClick(const std::string& path);
  double Delay(double lo, double hi);
  // Once the arrow is on the string and a player's reaction time has passed since: true. Until
  // the bow has reloaded it notes the wait.
  bool ReadyToTap();
  // Where the loaded arrow leaves from: the arrow on the string, else the bow, else the eye.
  glm::vec3 ArrowStart(const engine::Camera& camera) const;
  // A walker goes straight along its facing, level, at the common walking speed.
  glm::vec3 WalkVelocity(const engine::Transform& walker) const;

  // The boss's turn: true when the bot deals with the boss this frame (it is nearer than the
  // enemy target, or nothing else can be shot now).
  bool UpdateBoss(EnemyRefs* enemyTarget);
  bool TapAtBoss(BossRefs& boss, bool onlyCheck = false);
  bool TrySwitchTo(EnumArrowType want);
  // Walks at the player, and no ice arrow is on its way to stop it.
  bool BossWalks(const BossRefs& boss) const;
  // Reads where the arrows shot at the boss went in, and lifts or lowers the aim by that much.
  void LearnFromBossShots();

  bool FindFeatures();
  // The element that would get a press at the screen point. The UI is brought up to date at the
  // first look of an Update (laid out when something changed) and read as it stands for the
  // others: nothing the bot does between two looks moves it (its clicks and taps are delivered
  // at the next frame's start).
  engine::SceneObject* HandlerAt(glm::vec2 tap);
  bool uiLaidOut_ = false;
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
  engine::Ref<TutorialFeature> tutorial_;
  engine::Ref<PlayerFeature> players_;
  engine::Ref<content::ui::AdCard> adCard_;
  engine::Ref<ShootGameLogic> shootGame_;
  engine::Ref<RewardArrowLogic> rewardArrow_;
  double rewardArrowSeenAt_ = -1.0;  // unscaled time the legendary offer was first seen open
  engine::Ref<AdsFeature> ads_;
  std::mt19937_64 rng_;
  EnumLevelState lastState_ = EnumLevelState::None;
  double nextActionAt_ = 0.0;   // unscaled game time of the next allowed tap or click
  bool tutorialInRun_ = false;  // a tutorial step has held this run (it may leave enemies standing)
  double lastWalkerAt_ = 0.0;   // unscaled game time a walker of the stage was last seen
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
  std::vector<EnemyRefs*> living_;

  std::vector<LevelResult> results_;
  int shopVisitLevel_ = -1;  // the level whose lobby has been to the shop (one visit per lobby)

  // The environment: a fire arrow into a barrel with walkers inside its blast, an ice arrow into
  // a pool two or more of them wade in. Such a shot is waited for (up to a few seconds, while no
  // walker is near) when the walkers are about to gather there.
  struct EnvShot {
    bool wait = false;  // the walkers gather there soon: hold fire and get the arrow ready
    EnumArrowType arrow = EnumArrowType::None;
    engine::SceneObject* object = nullptr;
    glm::vec3 aim{0.0f};
    int count = 0;  // walkers it takes
  };
  bool PlanEnvironmentShot(EnvShot& shot);
  bool TapAtPoint(const EnvShot& shot);
  void FindEnvironment();
  std::vector<engine::Ref<ExplosionRefs>> barrels_;
  std::vector<engine::Ref<WaterRefs>> pools_;
  engine::Ref<LevelRefs> envLevel_;             // the level barrels_ and pools_ belong to
  engine::Ref<engine::SceneObject> envShotAt_;  // aimed at with an arrow still on its way
  double envShotLandsBy_ = 0.0;
  // The boss: shots at it, and the aim correction learned from where they went in (metres up,
  // measured from the part aimed at to where the arrow stuck).
  engine::Ref<BossFeature> bosses_;
  struct BossShot {
    engine::Ref<ArrowRefs> arrow;
    glm::vec3 aim{0.0f};  // the world point the tap aimed at (led, lifted)
    bool head = false;    // aimed at the head (only those teach the lift)
    bool ice = false;     // an ice arrow on its way to stand the boss still
    bool released = false;
  };
  std::vector<BossShot> bossShots_;
  engine::Ref<BossRefs> bossTarget_;
  float bossLift_ = 0.0f;
};

}  // namespace app
