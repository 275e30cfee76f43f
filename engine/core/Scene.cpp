#include "engine/core/Scene.h"

#include <algorithm>
#include <unordered_map>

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
  for (auto& r : roots_) {
    r->Visit(true, [](SceneObject& o) {
      for (auto& c : o.components_) c->DoDestroy();
      return true;
    });
  }
  roots_.clear();
  systemOrder_.clear();
  systems_.clear();
  if (current_ == this) current_ = previous_;
}

SceneObject* Scene::CreateObject(std::string name, SceneObject* parent) {
  if (parent) return parent->AddChild(std::move(name));
  auto obj = std::make_unique<SceneObject>(std::move(name));
  SceneObject* raw = obj.get();
  raw->scene_ = this;
  roots_.push_back(std::move(obj));
  return raw;
}

void Scene::AdoptRoot(std::unique_ptr<SceneObject> root) { roots_.push_back(std::move(root)); }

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

thread_local std::vector<RefBase*>* RefCloneRecorder::active = nullptr;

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
  if (parent) {
    raw->parent_ = parent;
    parent->children_.push_back(std::move(copy));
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
  std::vector<RefBase*> recorded;
  const bool wasActive = original.activeSelf();
  const_cast<SceneObject&>(original).activeSelf_ = false;
  SceneObject* copy = Instantiate(original, parent);
  const_cast<SceneObject&>(original).activeSelf_ = wasActive;
  copy->transform().SetPosition(position);
  copy->transform().SetRotation(rotation);
  copy->SetActive(wasActive);
  return copy;
}

void Scene::Destroy(SceneObject* object) {
  if (!object || object->destroyPending_) return;
  if (!inFrame_) {
    DestroyImmediate(object);
    return;
  }
  object->destroyPending_ = true;
  pendingObjects_.push_back(object);
}

void Scene::Destroy(Component* component) {
  if (!component || component->destroyPending_) return;
  component->destroyPending_ = true;
  if (!inFrame_) {
    pendingComponents_.push_back(component);
    FlushDestroyed();
    return;
  }
  pendingComponents_.push_back(component);
}

void Scene::DestroyImmediate(SceneObject* object) {
  if (!object) return;
  if (inFrame_) {
    Log::Warning("SCENE: DestroyImmediate of '" + object->name() + "' inside a frame is deferred to the frame end");
    Destroy(object);
    return;
  }
  object->destroyPending_ = true;
  pendingObjects_.push_back(object);
  FlushDestroyed();
}

void Scene::FlushDestroyed() {
  // Destroying can queue more (OnDestroy may destroy others): loop until quiet.
  while (!pendingObjects_.empty() || !pendingComponents_.empty()) {
    std::vector<Component*> comps;
    comps.swap(pendingComponents_);
    for (Component* c : comps) {
      // The component's object may have been freed in this flush already: check by life.
      SceneObject* owner = c->owner_;
      if (!owner) continue;
      c->DoDestroy();
      auto& list = owner->components_;
      list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }), list.end());
    }
    std::vector<SceneObject*> objs;
    objs.swap(pendingObjects_);
    // An object may sit in the list below an ancestor that is also being destroyed; keep only
    // the topmost ones, then free each subtree once.
    std::vector<Ref<SceneObject>> tops;
    for (SceneObject* o : objs) {
      bool ancestorPending = false;
      for (SceneObject* p = o->parent_; p; p = p->parent_)
        if (p->destroyPending_) ancestorPending = true;
      if (!ancestorPending) tops.emplace_back(o);
    }
    for (auto& ref : tops) {
      SceneObject* o = ref.get();
      if (!o) continue;
      o->Visit(true, [](SceneObject& n) {
        n.destroyPending_ = true;
        for (auto& c : n.components_) c->DoDestroy();
        return true;
      });
      std::unique_ptr<SceneObject> owned = o->DetachFromParent();
      owned.reset();  // frees the subtree; every Ref into it now reads empty
    }
  }
}

SceneObject* Scene::FindObject(std::string_view name) const {
  for (auto& r : roots_)
    if (SceneObject* o = r->FindInChildren(name, false)) return o;
  return nullptr;
}

void Scene::CollectLive(std::vector<Component*>& out) {
  out.clear();
  for (size_t i = 0; i < roots_.size(); ++i) {
    roots_[i]->Visit(false, [&out](SceneObject& o) {
      for (auto& c : o.components_)
        if (c->live_) out.push_back(c.get());
      return true;
    });
  }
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

  CollectLive(frameList_);
  auto live = [](Component* c) { return c->live_ && !c->destroyPending_; };
  for (size_t i = 0; i < frameList_.size(); ++i) {
    Component* c = frameList_[i];
    if (live(c) && !c->started_) {
      c->started_ = true;
      c->Start();
    }
  }

  fixedAccumulator_ += std::min(dt, Time::maximumDeltaTime);
  const double step = Time::fixedDeltaTime;
  while (step > 0 && fixedAccumulator_ >= step - 1e-7) {
    fixedAccumulator_ -= step;
    Time::inFixedStep = true;
    for (size_t i = 0; i < frameList_.size(); ++i)
      if (live(frameList_[i]) && frameList_[i]->started_) frameList_[i]->FixedUpdate();
    for (size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->OnFixedStep(Time::fixedDeltaTime);
    Time::fixedStepCount++;
    Time::inFixedStep = false;
  }

  for (size_t i = 0; i < frameList_.size(); ++i)
    if (live(frameList_[i]) && frameList_[i]->started_) frameList_[i]->Update();

  routines_->Resume();
  tweens_->Update(dt, unscaledDeltaTime);

  for (size_t i = 0; i < frameList_.size(); ++i)
    if (live(frameList_[i]) && frameList_[i]->started_) frameList_[i]->LateUpdate();
  for (size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->OnLateUpdate();

  FlushDestroyed();
  inFrame_ = false;
  for (size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->OnFrameEnd();
  for (size_t i = 0; i < afterFrame.size(); ++i) afterFrame[i]();
}

}  // namespace engine
