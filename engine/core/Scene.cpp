#include "engine/core/Scene.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/Channel.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"
#include "engine/core/TweenManager.h"

namespace engine {

Scene::Scene() : routines_(std::make_unique<RoutineScheduler>()), tweens_(std::make_unique<TweenManager>()) {
  previous_ = current_;
  current_ = this;
  Time::Reset();
}

Scene::~Scene() {
  // Routines and tweens may refer to objects: end them first.
  routines_->StopEverything();
  tweens_->KillAll();
  // Everything goes below anyway: a Destroy from an OnDestroy only queues. Index loops, as an
  // OnDestroy may still create objects or add components.
  ++deferDepth_;
  for (size_t i = 0; i < roots_.size(); ++i) {
    roots_[i]->Visit(true, [](SceneObject& o) {
      for (size_t k = 0; k < o.components_.size(); ++k) o.components_[k]->DoDestroy();
      return true;
    });
  }
  pendingObjects_.clear();
  pendingComponents_.clear();
  routines_->StopEverything();  // any started by an OnDisable or OnDestroy above
  roots_.clear();
  systemOrder_.clear();
  systems_.clear();
  // Unlink from the chain of live scenes wherever this one sits in it.
  if (current_ == this) {
    current_ = previous_;
  } else {
    for (Scene* s = current_; s; s = s->previous_)
      if (s->previous_ == this) {
        s->previous_ = previous_;
        break;
      }
  }
}

SceneObject* Scene::CreateObject(std::string name, SceneObject* parent) {
  if (parent) return parent->AddChild(std::move(name));
  auto obj = std::make_unique<SceneObject>(std::move(name));
  SceneObject* raw = obj.get();
  raw->scene_ = this;
  roots_.push_back(std::move(obj));
  return raw;
}

void Scene::AdoptRoot(std::unique_ptr<SceneObject> root) {
  roots_.push_back(std::move(root));
}

namespace {

struct CloneMaps {
  std::unordered_map<const void*, SceneObject*> objects;
  std::unordered_map<const void*, Component*> components;
};

std::unique_ptr<SceneObject> CloneTree(const SceneObject& src, CloneMaps& maps) {
  auto dst = std::make_unique<SceneObject>(src.name());
  maps.objects[&src] = dst.get();
  dst->SetActive(src.activeSelf());
  dst->SetLayer(src.layer());
  dst->transform().SetLocalPosition(src.transform().localPosition());
  dst->transform().SetLocalRotation(src.transform().localRotation());
  dst->transform().SetLocalScale(src.transform().localScale());
  for (auto& c : src.components()) {
    if (c->isDestroyed()) continue;
    std::unique_ptr<Component> copy = c->Clone();
    maps.components[c.get()] = copy.get();
    dst->AddComponentCopy(std::move(copy));  // detached: no callbacks yet
  }
  for (auto& ch : src.children()) {
    std::unique_ptr<SceneObject> cc = CloneTree(*ch, maps);
    // Re-parent the detached copy under dst (no scene yet, so no callbacks).
    SceneObject* raw = cc.get();
    raw->SetName(ch->name());
    (void)raw;
    dst->AdoptChildForClone(std::move(cc));
  }
  return dst;
}

}  // namespace

SceneObject* Scene::Instantiate(const SceneObject& original, SceneObject* parent) {
  std::vector<RefBase*> recorded;
  CloneMaps maps;
  auto* prevRecorder = RefCloneRecorder::active;
  RefCloneRecorder::active = &recorded;
  std::unique_ptr<SceneObject> copy = CloneTree(original, maps);
  RefCloneRecorder::active = prevRecorder;

  for (RefBase* r : recorded) {
    if (r->kind() == RefBase::Kind::Object) {
      auto it = maps.objects.find(r->identity());
      if (it != maps.objects.end()) r->Rebind(it->second, it->second->life());
    } else if (r->kind() == RefBase::Kind::Component) {
      auto it = maps.components.find(r->identity());
      if (it != maps.components.end()) r->Rebind(it->second, it->second->life());
    }
  }

  SceneObject* raw = copy.get();
  DeferDestroyScope defer(this);  // the copy's Awake may destroy things; the caller gets a live object
  if (parent) {
    raw->parent_ = parent;
    parent->children_.push_back(std::move(copy));
    parent->Unquiet();
    raw->SetSceneRecursive(parent->scene_);
  } else {
    roots_.push_back(std::move(copy));
    raw->SetSceneRecursive(this);
  }
  if (raw->scene_ && raw->activeInHierarchy()) raw->PropagateActive();
  return raw;
}

SceneObject* Scene::Instantiate(const SceneObject& original, SceneObject* parent, const glm::vec3& position,
                                const glm::quat& rotation) {
  // Place the copy before it wakes, so that Awake sees its final pose.
  const bool wasActive = original.activeSelf();
  const_cast<SceneObject&>(original).activeSelf_ = false;
  SceneObject* copy = Instantiate(original, parent);
  const_cast<SceneObject&>(original).activeSelf_ = wasActive;
  copy->transform().SetPosition(position);
  copy->transform().SetRotation(rotation);
  DeferDestroyScope defer(this);
  copy->SetActive(wasActive);
  return copy;
}

bool Scene::immediateDestroyAllowed() const {
  return !inFrame_ && deferDepth_ == 0 && ChannelRaiseDepth::depth == 0;
}

void Scene::Destroy(SceneObject* object) {
  if (!object || object->destroyPending_) return;
  if (immediateDestroyAllowed()) {
    DestroyImmediate(object);
    return;
  }
  object->destroyPending_ = true;
  pendingObjects_.emplace_back(object);
}

void Scene::Destroy(Component* component) {
  if (!component || component->destroyPending_ || component->destroyed_) return;
  component->destroyPending_ = true;
  pendingComponents_.emplace_back(component);
  if (immediateDestroyAllowed()) FlushDestroyed();
}

void Scene::DestroyImmediate(SceneObject* object) {
  if (!object) return;
  if (!immediateDestroyAllowed()) {
    if (inFrame_)
      Log::Warning("SCENE: DestroyImmediate of '" + object->name() + "' inside a frame is deferred to the frame end");
    Destroy(object);
    return;
  }
  object->destroyPending_ = true;
  pendingObjects_.emplace_back(object);
  FlushDestroyed();
}

void Scene::FlushDestroyed() {
  // Destroying can queue more (OnDestroy may destroy others): loop until quiet. While this
  // runs, Destroy only queues, even outside a frame.
  DeferDestroyScope defer(this);
  std::vector<Ref<Component>> comps;
  std::vector<Ref<SceneObject>> objs;
  while (!pendingObjects_.empty() || !pendingComponents_.empty()) {
    comps.clear();
    comps.swap(pendingComponents_);
    for (auto& ref : comps) {
      Component* c = ref.get();  // empty if its object was freed in this flush already
      if (!c || !c->owner_) continue;
      SceneObject* owner = c->owner_;
      c->DoDestroy();
      liveListDirty_ = true;
      if (!ref) continue;  // its OnDestroy freed it some other way
      auto& list = owner->components_;
      list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }), list.end());
    }
    objs.clear();
    objs.swap(pendingObjects_);
    // Topmost objects first, so that a subtree sends its callbacks in hierarchy order; an
    // object below another pending one is normally freed with it, else it goes second.
    for (int pass = 0; pass < 2; ++pass) {
      for (auto& ref : objs) {
        SceneObject* o = ref.get();
        if (!o) continue;
        if (pass == 0) {
          bool ancestorPending = false;
          for (SceneObject* p = o->parent_; p && !ancestorPending; p = p->parent_) ancestorPending = p->destroyPending_;
          if (ancestorPending) continue;
        }
        FreeSubtree(o);
      }
    }
  }
}

void Scene::FreeSubtree(SceneObject* o) {
  Ref<SceneObject> ref(o);
  // Mark the whole subtree first, so that an OnDestroy in it that destroys a part of the same
  // subtree is a no-op, then send the callbacks in hierarchy order.
  o->Visit(true, [](SceneObject& n) {
    n.destroyPending_ = true;
    return true;
  });
  o->Visit(true, [](SceneObject& n) {
    for (size_t k = 0; k < n.components_.size(); ++k) n.components_[k]->DoDestroy();
    return true;
  });
  liveListDirty_ = true;
  if (!ref) return;
  std::unique_ptr<SceneObject> owned = o->DetachFromParent();
  owned.reset();  // frees the subtree; every Ref into it now reads empty
}

SceneObject* Scene::FindObject(std::string_view name) const {
  for (auto& r : roots_)
    if (SceneObject* o = r->FindInChildren(name, false)) return o;
  return nullptr;
}

void Scene::CollectLive() {
  if (!liveListDirty_) return;
  liveListDirty_ = false;
  startList_.clear();
  fixedList_.clear();
  updateList_.clear();
  lateList_.clear();
  for (size_t i = 0; i < roots_.size(); ++i) CollectFrom(*roots_[i]);
}

void Scene::CollectFrom(SceneObject& o) {
  if (!o.activeSelf_ || o.quiet_) return;  // an inactive subtree holds nothing live, a quiet one no phase
  bool quiet = true;
  for (auto& owned : o.components_) {
    Component* c = owned.get();
    if (c->framePhases_ == Component::kFramePhasesUnknown) c->framePhases_ = c->FramePhases();
    const uint8_t phases = c->framePhases_;
    if (phases == 0) continue;  // nothing to call in any phase
    quiet = false;
    if (!c->live_) continue;
    if (!c->started_) startList_.push_back(c);
    if (phases & Component::kFixedUpdatePhase) fixedList_.push_back(c);
    if (phases & Component::kUpdatePhase) updateList_.push_back(c);
    if (phases & Component::kLateUpdatePhase) lateList_.push_back(c);
  }
  for (size_t i = 0; i < o.children_.size(); ++i) {
    SceneObject& child = *o.children_[i];
    CollectFrom(child);
    quiet = quiet && child.quiet_;  // an inactive child not walked yet keeps its parent walked
  }
  o.quiet_ = quiet;
}

void Scene::RebuildSystemOrder() {
  // Creation order within the same order() value.
  std::stable_sort(systemOrder_.begin(), systemOrder_.end(),
                   [](SceneSystem* a, SceneSystem* b) { return a->order() < b->order(); });
}

void Scene::Tick(float unscaledDeltaTime) {
  inFrame_ = true;
  Time::frameCount++;
  Time::unscaledDeltaTime = unscaledDeltaTime;
  Time::unscaledTime += unscaledDeltaTime;
  const float dt = unscaledDeltaTime * Time::timeScale;
  Time::deltaTime = dt;
  Time::time += dt;

  for (size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->OnFrameBegin();

  CollectLive();
  auto live = [](Component* c) { return c->live_ && !c->destroyPending_; };
  // Whatever is not started after this loop is not live or is being destroyed; going live again
  // rebuilds the lists, so the start list is done with.
  for (size_t i = 0; i < startList_.size(); ++i) {
    Component* c = startList_[i];
    if (live(c) && !c->started_) {
      c->started_ = true;
      if (c->framePhases_ & Component::kStartPhase) c->Start();
    }
  }
  startList_.clear();

  fixedAccumulator_ += std::min(dt, Time::maximumDeltaTime);
  const double step = Time::fixedDeltaTime;
  while (step > 0 && fixedAccumulator_ >= step - 1e-7) {
    fixedAccumulator_ -= step;
    Time::inFixedStep = true;
    Time::deltaTime = Time::fixedDeltaTime;  // what FixedUpdate code integrates with
    for (size_t i = 0; i < fixedList_.size(); ++i)
      if (live(fixedList_[i]) && fixedList_[i]->started_) fixedList_[i]->FixedUpdate();
    for (size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->OnFixedStep(Time::fixedDeltaTime);
    Time::fixedStepCount++;
    Time::inFixedStep = false;
    Time::deltaTime = dt;
  }

  for (size_t i = 0; i < updateList_.size(); ++i)
    if (live(updateList_[i]) && updateList_[i]->started_) updateList_[i]->Update();

  routines_->Resume();
  tweens_->Update(dt, unscaledDeltaTime);

  for (size_t i = 0; i < lateList_.size(); ++i)
    if (live(lateList_[i]) && lateList_[i]->started_) lateList_[i]->LateUpdate();
  for (size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->OnLateUpdate();

  FlushDestroyed();
  inFrame_ = false;
  for (size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->OnFrameEnd();
  for (size_t i = 0; i < afterFrame.size(); ++i) afterFrame[i]();
}

}  // namespace engine
