#pragma once
// Hub of the environment. Loads "EnvSettings" when it wakes and raises OnEnvSettingsLoaded once
// they have arrived. Component and collider arguments are valid during the raise only.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/Assets.h"
#include "engine/core/Channel.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/RagdollPartRefs.h"
#include "game/env/EnvSettings.h"
#include "game/env/SkyRefs.h"
#include "game/env/TornadoRefs.h"
#include "game/weapon/ArrowRefs.h"

class EnvFeature : public engine::Component {
  ENGINE_COMPONENT(EnvFeature)
 public:
  // The environment settings have arrived (Settings is set); by this hub, on a frame after its wake.
  engine::Channel<> OnEnvSettingsLoaded{"EnvFeature", "OnEnvSettingsLoaded"};
  // Something exploded; by barrels and meteors. No arguments.
  engine::Channel<> OnExplode{"EnvFeature", "OnExplode"};
  // Water was frozen by an ice arrow; by WaterLogic. No arguments.
  engine::Channel<> OnWaterFreeze{"EnvFeature", "OnWaterFreeze"};
  // Water was electrified; by WaterLogic. No arguments.
  engine::Channel<> OnWaterElectro{"EnvFeature", "OnWaterElectro"};
  // A magic arrow hit water; by WaterLogic. No arguments.
  engine::Channel<> OnWaterHittingMagicArrow{"EnvFeature", "OnWaterHittingMagicArrow"};
  // A tornado arrow struck something that can start a tornado (the struck collider, the arrow); by
  // ArrowCollisisonLogic.
  engine::Channel<engine::Collider*, ArrowRefs*> OnTornadoSpawn{"EnvFeature", "OnTornadoSpawn"};
  // A fire arrow with its skill hit the ground at this world point; by ArrowCollisisonLogic.
  engine::Channel<glm::vec3> OnMeteorSpawn{"EnvFeature", "OnMeteorSpawn"};
  // An ice arrow with its skill hit the ground at this world point; by ArrowCollisisonLogic.
  engine::Channel<glm::vec3> OnIceSpikesSpawn{"EnvFeature", "OnIceSpikesSpawn"};
  // Summon a dragon at this enemy and body part; by EnemyGetDamageLogic.
  engine::Channel<EnemyRefs*, RagdollPartRefs*> OnDragonSpawn{"EnvFeature", "OnDragonSpawn"};
  // Open a hell portal under this enemy; by EnemyGetDamageLogic.
  engine::Channel<EnemyRefs*> OnHellPortalSpawn{"EnvFeature", "OnHellPortalSpawn"};
  // The sky object has been loaded; by SkyLogic. No arguments.
  engine::Channel<> OnSkyLoaded{"EnvFeature", "OnSkyLoaded"};
  // Switch between day and night (the arrow's transform); by SkyLogic.SkyHitActions.
  engine::Channel<engine::Transform*> OnChangeDayTime{"EnvFeature", "OnChangeDayTime"};

  std::shared_ptr<EnvSettings> Settings;                             // empty until "EnvSettings" has loaded
  std::vector<engine::Ref<TornadoRefs>> ActiveTorndoList;            // tornadoes alive
  std::vector<engine::Ref<engine::SceneObject>> Weathers;            // the player's weather effects
  std::vector<engine::Ref<engine::SceneObject>> WeathersAltrnative;  // alternative weather effects
  engine::Ref<SkyRefs> Sky;

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  engine::AssetRequest<EnvSettings> request_;
  bool loadStarted_ = false;
};
