#pragma once
// Start-up gate: the settings loads and the player template that the first level's OnLevelSpawn
// handlers rely on.
//
// Each loading hub (EnemyFeature, EnvFeature, ArrowFeature, BowFeature, PlayerFeature, and
// AudioFeature) registers the routine of its load when it wakes:
//
//   SettingsReady::Of(*scene()).Track("EnemySettings", StartCoroutine(LoadSettings()));
//
// The routine's task is done once the completion steps have run (settings stored, animator ids
// set, event raised, player created) or the load has failed (logged by the load). The level
// builder awaits the gate before it builds, so the first OnLevelSpawn sees every loaded asset:
//
//   co_await SettingsReady::Of(*scene()).Wait();
//
// Hubs wake before any first frame, so by the first frame every load is tracked. A failed load
// opens the gate too: the build goes on with that hub's field empty, as after any failed load.
// The gate belongs to its scene (a scene system), so a new scene starts with an empty one.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneSystem.h"
#include "engine/core/Task.h"

class SettingsReady : public engine::SceneSystem {
 public:
  static SettingsReady& Of(engine::Scene& scene) { return scene.System<SettingsReady>(); }

  void Track(std::string what, engine::Task task) { loads_.push_back({std::move(what), std::move(task)}); }

  // True when every tracked load has finished, whether it succeeded or failed.
  bool AllDone() const {
    for (const auto& l : loads_)
      if (!l.task.IsDone()) return false;
    return true;
  }
  // The names of the loads still running, in registration order (for logs and tests).
  std::vector<std::string> Pending() const {
    std::vector<std::string> out;
    for (const auto& l : loads_)
      if (!l.task.IsDone()) out.push_back(l.what);
    return out;
  }
  std::vector<std::string> Tracked() const {
    std::vector<std::string> out;
    for (const auto& l : loads_) out.push_back(l.what);
    return out;
  }

  // Awaitable in a routine; resumes on a later frame once AllDone() holds.
  engine::WaitUntil Wait() const {
    return engine::WaitUntil([this] { return AllDone(); });
  }

 private:
  struct Load {
    std::string what;
    engine::Task task;
  };
  std::vector<Load> loads_;
};
