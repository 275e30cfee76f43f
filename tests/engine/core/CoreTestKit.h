#pragma once
// Small components and helpers shared by the engine core tests.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace coretest {

constexpr float kFrame = 1.0f / 60.0f;

// Ordered record of what happened, shared by the probes of one test.
struct Journal {
  std::vector<std::string> lines;
  void Add(std::string s) { lines.push_back(std::move(s)); }
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(lines);
    return out;
  }
};

// Writes "<name>:<Callback>" for each lifecycle callback (name defaults to the object's name)
// and runs an optional hook after writing.
class Probe : public engine::Component {
  ENGINE_COMPONENT(Probe)
 public:
  using Hook = std::function<void(Probe&)>;
  Probe() = default;
  explicit Probe(Journal* j, std::string label = "") : journal(j), label(std::move(label)) {}

  Journal* journal = nullptr;
  std::string label;
  bool recordFrames = true;  // Update / LateUpdate lines
  bool recordFixed = false;  // FixedUpdate lines
  Hook onAwake, onEnable, onStart, onUpdate, onLateUpdate, onDisable, onDestroy;

 protected:
  void Awake() override { Note("Awake", onAwake); }
  void OnEnable() override { Note("OnEnable", onEnable); }
  void Start() override { Note("Start", onStart); }
  void FixedUpdate() override { Note(recordFixed ? "FixedUpdate" : nullptr, nullptr); }
  void Update() override { Note(recordFrames ? "Update" : nullptr, onUpdate); }
  void LateUpdate() override { Note(recordFrames ? "LateUpdate" : nullptr, onLateUpdate); }
  void OnDisable() override { Note("OnDisable", onDisable); }
  void OnDestroy() override { Note("OnDestroy", onDestroy); }

 private:
  void Note(const char* what, const Hook& hook) {
    if (journal && what) journal->Add((label.empty() ? name() : label) + ":" + what);
    if (!hook) return;
    Hook run = hook;  // the hook may replace itself
    run(*this);
  }
};

// A plain component carrying a number, to find and to point at.
class Tag : public engine::Component {
  ENGINE_COMPONENT(Tag)
 public:
  Tag() = default;
  explicit Tag(int v) : value(v) {}
  int value = 0;
};

class OtherTag : public engine::Component {
  ENGINE_COMPONENT(OtherTag)
 public:
  int value = 0;
};

inline void Tick(engine::Scene& scene, int frames = 1, float dt = kFrame) {
  for (int i = 0; i < frames; ++i) scene.Tick(dt);
}

inline void ExpectVec(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps) << "x";
  EXPECT_NEAR(a.y, b.y, eps) << "y";
  EXPECT_NEAR(a.z, b.z, eps) << "z";
}

// Same rotation (q and -q are the same rotation).
inline void ExpectSameRotation(const glm::quat& a, const glm::quat& b, float eps = 1e-4f) {
  EXPECT_NEAR(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f, eps)
      << "a=(" << a.x << "," << a.y << "," << a.z << "," << a.w << ") b=(" << b.x << "," << b.y << "," << b.z << ","
      << b.w << ")";
}

}  // namespace coretest
