/*
 * Moves the arrows on ArrowFeature's active list one step per frame.
 */
#include "game/weapon/ArrowMoveLogic.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/core/ArrowFeature.h"
#include "game/weapon/ArrowRefs.h"
#include "game/weapon/ArrowSettings.h"

void ArrowMoveLogic::Awake() {
  arrowFeature = scene()->Find<ArrowFeature>();
}

void ArrowMoveLogic::Update() {
  if (!arrowFeature) return;
  auto& list = arrowFeature->activeArrowsList;
  // Without settings the speed is 0: arrows stand still but still grow.
  const float speed = arrowFeature->Settings ? arrowFeature->Settings->MoveSpeed : 0.0f;
  const float step = speed * engine::Time::deltaTime;
  for (index = static_cast<int>(list.size()) - 1; index >= 0; --index) {
    ArrowRefs* arrow = list[static_cast<size_t>(index)].get();
    if (!arrow) {
      list.erase(list.begin() + index);
      continue;
    }
    engine::Transform& t = arrow->transform();
    // Growth counts frames, not time: from scale 1, the sixth frame gives about 1.34 and growth
    // stops.
    if (t.localScale().x < 1.3f) t.SetLocalScale(t.localScale() * 1.05f);
    t.SetPosition(t.position() + t.forward() * step);
  }
}
