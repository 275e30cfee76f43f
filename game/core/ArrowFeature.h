#pragma once
// Hub of the arrows. Loads "ArrowSettings" when it wakes and raises OnArrowSettingsLoaded once
// they have arrived.
#include <memory>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Channel.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/weapon/ArrowRefs.h"
#include "game/weapon/ArrowSettings.h"

class ArrowFeature : public engine::Component {
  ENGINE_COMPONENT(ArrowFeature)
 public:
  // The arrow settings have arrived (Settings is set); by this hub, on a frame after its wake. No
  // arguments.
  engine::Channel<> OnArrowSettingsLoaded{"ArrowFeature", "OnArrowSettingsLoaded"};

  std::shared_ptr<ArrowSettings> Settings;               // empty until "ArrowSettings" has loaded
  engine::Ref<ArrowRefs> loadedArrow;                    // the arrow nocked on the bow
  std::vector<engine::Ref<ArrowRefs>> activeArrowsList;  // arrows in flight, in release order

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  engine::AssetRequest<ArrowSettings> request_;
  bool loadStarted_ = false;
};
