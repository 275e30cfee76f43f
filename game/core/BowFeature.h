#pragma once
// Hub of the bow and shooting. Loads "BowSettings" when it wakes; once loaded, Shoot, Reload and
// Move hold the animator ids of "Shoot", "Reload" and "Move".
#include <memory>

#include <glm/glm.hpp>

#include "engine/assets/Assets.h"
#include "engine/core/Channel.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "game/weapon/ArrowRefs.h"
#include "game/weapon/BowRefs.h"
#include "game/weapon/BowSettings.h"
#include "game/weapon/EnumArrowType.h"

class BowFeature : public engine::Component {
  ENGINE_COMPONENT(BowFeature)
 public:
  // A bow model has been (re)placed in the player's hands; by BowSelectLogic. No arguments.
  engine::Channel<> OnSpawnBow{"BowFeature", "OnSpawnBow"};
  // The selected bow changed; by the shop. No arguments.
  engine::Channel<> OnSwitchBow{"BowFeature", "OnSwitchBow"};
  // The shooting area was tapped at this screen point (pixels, origin bottom left); by ShootLogic and
  // the tutorial steps.
  engine::Channel<glm::vec2> OnPlayerTap{"BowFeature", "OnPlayerTap"};
  // An arrow has left the bow; by ShootLogic. No arguments.
  engine::Channel<> OnShoot{"BowFeature", "OnShoot"};
  // A new arrow object must be wired for collisions; by ReloadLogic and ShootLogic. The arrow is
  // valid during the raise (it lives on under the level or the bow).
  engine::Channel<ArrowRefs*> OnSubscribeArrow{"BowFeature", "OnSubscribeArrow"};
  // The arrow kind to load changed; by ArrowSelectLogic and the reward-arrow ad reward.
  engine::Channel<EnumArrowType> OnChangeArrowType{"BowFeature", "OnChangeArrowType"};

  std::shared_ptr<BowSettings> Settings;        // empty until "BowSettings" has loaded
  engine::Ref<engine::Transform> bowTransform;  // the player's bow container, rotated to aim
  bool isLoaded = false;                        // an arrow is nocked and ready
  engine::Ref<BowRefs> CurrentBow;
  int Shoot = 0;   // animator id of "Shoot"
  int Reload = 0;  // animator id of "Reload"
  int Move = 0;    // animator id of "Move"

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  engine::AssetRequest<BowSettings> request_;
  bool loadStarted_ = false;
};
