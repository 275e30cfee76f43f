#pragma once
// Turns the shop's stand (and the bow on it) about its vertical axis, in real time so the
// preview turns at the same pace whatever the game's time scale. It runs only while its object
// is active: the shop's preview stage is active while the shop is open.
#include "engine/core/Component.h"

class ShopStandTurn : public engine::Component {
  ENGINE_COMPONENT(ShopStandTurn)
 public:
  float degreesPerSecond = 40.0f;  // a full turn in 9 s

 protected:
  void Update() override;
};
