#pragma once
// Starts the social SDK on its first frame (or, when it is already running, activates the app),
// and logs what the SDK reports back: its completion and whether it hides or shows the game.
#include "engine/core/Component.h"

class SociumInit : public engine::Component {
  ENGINE_COMPONENT(SociumInit)
 public:
  void Init();
  void InitComplete();
  void HideVantor(bool isGameShown);

 protected:
  void Start() override { Init(); }
};
