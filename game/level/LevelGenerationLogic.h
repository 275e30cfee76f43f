#pragma once
// Builds a level's scene objects from its description, one template after another.
//
// BuildLevel is the handler of LevelFeature.OnGenerateLevel. The build runs as a routine of this
// component across as many frames as the template loads take (none once they are cached):
// physics simulation is off meanwhile, the load bar of the level-load view fills, and the
// returned task completes when LevelFeature.level points at the new root. A level file that
// cannot be read or a template that cannot be loaded ends the build: the half-built root is
// destroyed, physics runs again, the error is logged ("LEVEL: <file>: <problem>") and the task
// fails with the same text. So does a level the validator refuses (LevelValidator: one that
// cannot be finished or that no frame could carry), before anything of it is built.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Task.h"
#include "engine/spline/Spline.h"
#include "game/level/LevelJsonObject.h"
#include "game/level/LevelValidator.h"

class LevelFeature;
class LevelRefs;
class UIFeature;

class LevelGenerationLogic : public engine::Component {
  ENGINE_COMPONENT(LevelGenerationLogic)
 public:
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<UIFeature> uiFeature;
  // The part each template key plays, for the level checks; set by the scene assembly. Without
  // it a level is still checked for what a frame can carry, not for the run's rules.
  LevelValidator::RoleOf templateRoles;

  engine::Task BuildLevel(std::string level);
  // Loads the template named by the entry and places one copy under parent; the task fails when
  // the template cannot be loaded or the parent is gone.
  engine::Task InstattiateLevelPrefab(LevelEnvPrefab prefabInfo, engine::Ref<engine::SceneObject> parent);
  // Adds "Path" under the level root with the description's points; stores it in levelrefs.path.
  void CreatePath(LevelRefs* levelrefs, const LevelJsonObject& levelObj);

  static engine::SplineControlType GetControlType(int enumIndex);
  static engine::SplinePoint GetCurvePoint(engine::SplineControlType controlType, const engine::Spline& spline,
                                           const PathPoint& point);

  // Load-bar targets and their tween lengths (seconds of game time).
  static constexpr float kBarAfterPath = 0.8f, kBarAfterPathSeconds = 10.0f;
  static constexpr float kBarAfterEnv = 0.9f, kBarAfterCamps = 0.95f, kBarStepSeconds = 0.3f;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine BuildRoutine(std::string level, std::shared_ptr<engine::TaskState> result);
  engine::Routine PlaceRoutine(LevelEnvPrefab prefabInfo, engine::Ref<engine::SceneObject> parent,
                               std::shared_ptr<engine::TaskState> result);
  void TweenBar(float to, float seconds);
  // "" when the level may be built, else the error line that refuses it (the other problems are
  // logged as they are found).
  std::string CheckLevel(const nlohmann::json& json, const std::string& file) const;
  void Finish(const std::shared_ptr<engine::TaskState>& result, const std::string& error);

  bool subscribed_ = false;
  std::shared_ptr<engine::TaskState> running_;  // the build in flight, failed if this component stops
  engine::Ref<engine::SceneObject> building_;   // its root until it is handed to LevelFeature
};
