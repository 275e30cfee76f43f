#pragma once
// Physical reactions of enemies: an enemy whose main trigger touches the player ends the run
// (its attack plays out in front of the camera first, PlayerCaughtLogic);
// knock-backs throw the body down as a ragdoll and it gets up again after WakeUpDelay unless
// something keeps it down; tornadoes carry bodies by the chest. Routines run in scaled time.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class Collider;
}
class LevelFeature;
class EnemyFeature;
class AudioFeature;
class EnemyRefs;
class RagdollPartRefs;
class TornadoRefs;

class EnemyCollideReactionLogic : public engine::Component {
  ENGINE_COMPONENT(EnemyCollideReactionLogic)
 public:
  void SubsctibeEnemies();
  void SubsctibeEnemy(EnemyRefs* enemy);
  void TryAttack(engine::Collider* collider, EnemyRefs* enemy);
  void ArrowKinematicReaction(EnemyRefs* enemy, RagdollPartRefs* hitPart, glm::vec3 ForceDirection, bool isAfterWakeUp);
  engine::Routine TryToWakeUp(engine::Ref<EnemyRefs> enemy);
  engine::Routine TornadoToss(engine::Ref<EnemyRefs> enemy, engine::Ref<TornadoRefs> tornado);

 protected:
  void Awake() override;

 private:
  // Stops the parts' tweens and bounces the parts that are already physical.
  static void BounceParts(EnemyRefs* enemy);
  // Knocks a living enemy down for wakeUpTime and starts the get-up routine if none runs.
  void KnockDown(EnemyRefs* enemy, float wakeUpTime, bool startWakeUp);

  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<EnemyFeature> enemyFeature;
  engine::Ref<AudioFeature> audioFeature;

  // The pose of a part at the moment of a knock-down, to get back into.
  struct KnockDownPose {
    engine::Ref<RagdollPartRefs> part;
    glm::vec3 position{0.0f};
    glm::vec3 euler{0.0f};
  };
  // A get-up routine's pose list, lent from the spare lists and given back (emptied, its room
  // kept) when the routine ends or is stopped: a knock-down makes no allocation once warm.
  struct PoseListLease {
    engine::Ref<EnemyCollideReactionLogic> owner;
    std::vector<KnockDownPose> poses;
    explicit PoseListLease(EnemyCollideReactionLogic* logic);
    ~PoseListLease();
    PoseListLease(const PoseListLease&) = delete;
    PoseListLease& operator=(const PoseListLease&) = delete;
  };
  static constexpr size_t kPreparedPoseLists = 48;
  std::vector<std::vector<KnockDownPose>> sparePoseLists_;
  size_t lentPoseLists_ = 0;
};
