#pragma once
// Flies every released arrow straight along its forward direction, in scaled time; arrows grow
// by 5% a frame until their scale passes 1.3. Walks the list from the end so that arrows whose
// objects are gone can be dropped on the way. Allocates nothing.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class ArrowFeature;

class ArrowMoveLogic : public engine::Component {
  ENGINE_COMPONENT(ArrowMoveLogic)
 public:
  int index = 0;  // loop position, kept between iterations

 protected:
  void Awake() override;
  void Update() override;

 private:
  engine::Ref<ArrowFeature> arrowFeature;
};
