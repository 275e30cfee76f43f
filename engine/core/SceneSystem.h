#pragma once
// An engine module that rides the frame loop (physics, animation, UI input, audio).
// Created on demand by Scene::System<T>() and owned by the scene.
namespace engine {

class Scene;

class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  // Lower runs first within each hook.
  virtual int order() const { return 0; }
  virtual void OnFrameBegin() {}         // after the clock advanced, before Start/Update (input)
  virtual void OnFixedStep(float dt) {}  // after every component's FixedUpdate
  virtual void OnLateUpdate() {}         // after every LateUpdate (animation poses, camera)
  virtual void OnFrameEnd() {}           // after destroyed objects are gone
  Scene* scene = nullptr;
};

}  // namespace engine
