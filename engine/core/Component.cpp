#include "engine/core/Component.h"

#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace engine {

Component::Component(const Component& other) : life_(std::make_shared<LifeToken>()), enabled_(other.enabled_) {}

Component::~Component() = default;

Transform& Component::transform() const {
  return owner_->transform();
}

const std::string& Component::name() const {
  static const std::string none;
  return owner_ ? owner_->name() : none;
}

Scene* Component::scene() const {
  return owner_ ? owner_->scene() : nullptr;
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Scene::DeferDestroyScope defer(scene());
  RefreshActive();
}

bool Component::isActiveAndEnabled() const {
  return live_;
}

void Component::RefreshActive() {
  if (!owner_ || !owner_->scene() || destroyed_) return;
  const bool objectActive = owner_->activeInHierarchy() && !owner_->destroyPending_;
  if (objectActive && !awoken_) {
    awoken_ = true;
    Awake();
    // Awake may have disabled this component, deactivated or destroyed its object; the calls
    // it made have already sent what they needed, so look at the state afresh.
    if (destroyed_ || !owner_->activeInHierarchy()) return;
  }
  const bool should = owner_->activeInHierarchy() && !owner_->destroyPending_ && enabled_ && !destroyPending_;
  if (should && !live_) {
    live_ = true;
    owner_->scene()->liveListDirty_ = true;  // it takes part in the frame from now on
    OnEnable();
  } else if (!should && live_) {
    live_ = false;
    StopAllCoroutines();
    OnDisable();
  }
}

void Component::DoDestroy() {
  if (destroyed_) return;
  if (live_) {
    live_ = false;
    StopAllCoroutines();
    OnDisable();
  }
  StopAllCoroutines();
  destroyed_ = true;
  if (awoken_) OnDestroy();
}

RoutineHandle Component::StartCoroutine(Routine routine) {
  Scene* s = scene();
  if (!s || !live_) {
    Log::Warning(std::string("ROUTINE: cannot start a routine on ") + TypeName() + " of '" + name() +
                 "': it is inactive, disabled or not in the scene");
    return {};
  }
  // The routine's first stretch runs now, maybe outside a frame: its destroys wait.
  Scene::DeferDestroyScope defer(s);
  return s->routines().Start(this, std::move(routine));
}

void Component::StopCoroutine(const RoutineHandle& handle) {
  // Only this component's own routines: a copied component holds its original's handles.
  if (Scene* s = scene()) s->routines().Stop(handle.id(), this);
}

void Component::StopAllCoroutines() {
  if (routineCount_ == 0) return;
  if (Scene* s = scene()) s->routines().StopAll(this);
}

}  // namespace engine
