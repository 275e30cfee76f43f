#pragma once
// Hub of the enemies and the stages. Loads "EnemySettings" when it wakes; once loaded, Move and
// Attack hold the animator ids of "isWalk" and "Attack". EnemyRefs arguments are valid during the
// raise only (keep an engine::Ref to hold one).
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/Assets.h"
#include "engine/core/Channel.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/EnemySettings.h"
#include "game/enemy/EnemyStageRefs.h"
#include "game/enemy/RagdollPartRefs.h"
#include "game/env/TornadoRefs.h"

class EnemyFeature : public engine::Component {
  ENGINE_COMPONENT(EnemyFeature)
 public:
  // The new level's stage lists are ready; by StagesInitLogic on level spawn. No arguments.
  engine::Channel<> OnEnemyInit{"EnemyFeature", "OnEnemyInit"};
  // An enemy was created during the run to replace another; by EnemyGetDamageLogic.
  engine::Channel<EnemyRefs*> OnEnemySpawned{"EnemyFeature", "OnEnemySpawned"};
  // The player arrived at a stop position; by SubscribeStopPosLogic. Handlers run in subscription order.
  engine::Channel<> OnNextStage{"EnemyFeature", "OnNextStage"};
  // Stop all walking enemies; by EnemyCollideReactionLogic.TryAttack and the tutorial steps.
  engine::Channel<> OnStopEnemies{"EnemyFeature", "OnStopEnemies"};
  // Let the current stage walk again; by the tutorial steps.
  engine::Channel<> OnMoveEnemies{"EnemyFeature", "OnMoveEnemies"};
  // Kill every enemy of the current stage; by the revive reward.
  engine::Channel<> OnKillEnemiesOnStage{"EnemyFeature", "OnKillEnemiesOnStage"};
  // Show the head-shot text over the enemy; raised and handled by the damage logic.
  engine::Channel<EnemyRefs*> OnHeadShotEnemy{"EnemyFeature", "OnHeadShotEnemy"};
  // Show the lethal-shot text; raised and handled by the damage logic.
  engine::Channel<EnemyRefs*> OnLethalEnemy{"EnemyFeature", "OnLethalEnemy"};
  // Show the immune text; by the damage logic and the sky.
  engine::Channel<EnemyRefs*> OnImmunityEnemy{"EnemyFeature", "OnImmunityEnemy"};
  // The enemy's health just changed (the single entry to the death check); the vector is the push
  // given to the body if it dies. By arrows, barrels, water, tornadoes, the sky and hazards.
  engine::Channel<EnemyRefs*, glm::vec3> OnGetDamage{"EnemyFeature", "OnGetDamage"};
  // Freeze the enemy (bool: make ice fragments); by the damage logic, water and tornadoes.
  engine::Channel<EnemyRefs*, bool> OnFreezeEnemy{"EnemyFeature", "OnFreezeEnemy"};
  // Shatter a frozen enemy (bool: hide it); by TornadoLogic.
  engine::Channel<EnemyRefs*, bool> OnFreezeDead{"EnemyFeature", "OnFreezeDead"};
  // Kill a frozen enemy by fire; by the damage logic and barrels.
  engine::Channel<EnemyRefs*> OnFireFreezeDead{"EnemyFeature", "OnFireFreezeDead"};
  // Electric shock (float: seconds); by the damage logic, water, tornadoes and the sky.
  engine::Channel<EnemyRefs*, float> OnShockEnemy{"EnemyFeature", "OnShockEnemy"};
  // Set the enemy on fire (float: seconds before death); by the damage logic and tornadoes.
  engine::Channel<EnemyRefs*, float> OnFireEnemy{"EnemyFeature", "OnFireEnemy"};
  // Holy-arrow effect (bool: beam); by the damage logic and barrels.
  engine::Channel<EnemyRefs*, bool> OnHolyEnemy{"EnemyFeature", "OnHolyEnemy"};
  // A head shot happened; by the damage logic. No arguments.
  engine::Channel<> OnHeadShot{"EnemyFeature", "OnHeadShot"};
  // An enemy or the boss died; by the enemy and boss damage logic. No arguments.
  engine::Channel<> OnDeadEnemy{"EnemyFeature", "OnDeadEnemy"};
  // The enemy is caught by this tornado; by TornadoLogic. Both valid during the raise.
  engine::Channel<EnemyRefs*, TornadoRefs*> OnTornadoTossReaction{"EnemyFeature", "OnTornadoTossReaction"};
  // Push a body part (force direction, bool: after wake-up); by the damage logic, the sky and
  // hazards. Enemy and part valid during the raise.
  engine::Channel<EnemyRefs*, RagdollPartRefs*, glm::vec3, bool> OnArrowKinematicReaction{"EnemyFeature",
                                                                                          "OnArrowKinematicReaction"};

  // An enemy or the boss (its object) has reached the player: its attack plays out in front of
  // the camera before the run fails; by EnemyCollideReactionLogic and BossAttacLogic.
  engine::Channel<engine::SceneObject*> OnPlayerCaught{"EnemyFeature", "OnPlayerCaught"};
  // The caught player's blow lands (the red flash and the shake); by PlayerCaughtLogic.
  engine::Channel<> OnPlayerHit{"EnemyFeature", "OnPlayerHit"};

  std::shared_ptr<EnemySettings> Settings;  // empty until "EnemySettings" has loaded
  int stage = 0;                            // index of the current stage, from 0
  std::vector<engine::Ref<EnemyStageRefs>> stagesList;
  int Move = 0;    // animator id of "isWalk"
  int Attack = 0;  // animator id of "Attack"
  // An attack on the player is playing out (from OnPlayerCaught to the failed state): a second
  // enemy reaching the player meanwhile starts no other.
  bool isPlayerCaught = false;

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  engine::AssetRequest<EnemySettings> request_;
  bool loadStarted_ = false;
};
