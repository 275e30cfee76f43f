#pragma once
// Hub of the player. Loads the "Player" template when it wakes; on a later frame it creates one
// instance as a scene root, keeps its PlayerRefs in player and raises OnPlayerLoaded.
#include <memory>

#include "engine/assets/Assets.h"
#include "engine/core/Channel.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/level/PlayerRefs.h"
#include "game/level/PlayerSettings.h"

class PlayerFeature : public engine::Component {
  ENGINE_COMPONENT(PlayerFeature)
 public:
  // The player object has been created from its template (player is set); by this hub. No arguments.
  engine::Channel<> OnPlayerLoaded{"PlayerFeature", "OnPlayerLoaded"};
  // The player must walk on to the next stop; by EnemyActivateLogic.TryNextStage. No arguments.
  engine::Channel<> OnMove{"PlayerFeature", "OnMove"};
  // The player arrived at a stop position; by SubscribeStopPosLogic. No arguments.
  engine::Channel<> OnStop{"PlayerFeature", "OnStop"};

  std::shared_ptr<PlayerSettings> playerSettings;  // designer-set (assets/PlayerSettings.json)
  engine::Ref<PlayerRefs> player;                  // empty until the template has been created

  static constexpr const char* kPlayerKey = "Player";

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  engine::Routine LoadPlayer(engine::AssetRequest<engine::SceneObject> request);

  engine::AssetRequest<engine::SceneObject> request_;
  bool loadStarted_ = false;
};
