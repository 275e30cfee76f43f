/*
 * Turns a level key into a tree of scene objects and reports the outcome through a shared task
 * state. BuildLevel starts BuildRoutine, which reads and checks the file, waits for templates and
 * settings, then places path, scenery, camps and finish in that order. running_ is the state the
 * caller waits on, building_ the root under construction. Each exit of BuildRoutine must pass
 * through Finish, which turns physics back on and settles the state; OnDisable does this for a
 * build cut short.
 */
#include "game/level/LevelGenerationLogic.h"

#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Tween.h"
#include "engine/physics/Physics.h"
#include "game/core/LevelFeature.h"
#include "game/core/SettingsReady.h"
#include "game/core/UIFeature.h"
#include "game/enemy/EnemyStageRefs.h"
#include "game/level/LevelLoadViewRefs.h"
#include "game/level/LevelRefs.h"

namespace {

void Place(engine::SceneObject& object, const LevelEnvPrefab& info) {
  engine::Transform& t = object.transform();
  t.SetLocalPosition(info.LocalPosition.GetPosition());
  t.SetLocalRotation(info.LocalRotation.GetRotation());
  t.SetLocalScale(info.LocalScale.GetScale());
}

}  // namespace

// Only LevelFeature is required: without it OnEnable does not subscribe. A missing UIFeature is
// tolerated, since TweenBar then returns at once.
void LevelGenerationLogic::Awake() {
  engine::Scene* s = scene();
  levelFeature = s->Find<LevelFeature>(true);
  uiFeature = s->Find<UIFeature>(true);
  if (!levelFeature) engine::Log::Error("LEVEL: LevelGenerationLogic found no LevelFeature; levels cannot be built");
}

void LevelGenerationLogic::OnEnable() {
  // Enabling again must not add a second handler. OnDisable leaves the subscription in place, so
  // BuildLevel has to test isActiveAndEnabled itself.
  if (subscribed_ || !levelFeature) return;
  subscribed_ = true;
  levelFeature->OnGenerateLevel.Subscribe(this, [this](std::string level) { return BuildLevel(std::move(level)); });
}

void LevelGenerationLogic::OnDisable() {
  // The routine stops with the component; whoever waits must not wait for ever.
  if (running_ && !running_->done) {
    if (engine::SceneObject* root = building_.get()) scene()->Destroy(root);
    engine::Physics::autoSimulation = true;
    running_->done = true;
    running_->failed = true;
    running_->error = "the level builder was stopped";
  }
  running_.reset();
}

// Any number other than 1 or 2, including 0 and negatives, gives Absent, and GetCurvePoint then
// leaves the point's control positions unread.
engine::SplineControlType LevelGenerationLogic::GetControlType(int enumIndex) {
  switch (enumIndex) {
    case 1:
      return engine::SplineControlType::BezierSymmetrical;
    case 2:
      return engine::SplineControlType::BezierIndependent;
    default:
      return engine::SplineControlType::Absent;
  }
}

engine::SplinePoint LevelGenerationLogic::GetCurvePoint(engine::SplineControlType controlType, const engine::Spline&,
                                                        const PathPoint& point) {
  // Coordinates stay in the path object's own space.
  engine::SplinePoint p;
  p.control = controlType;
  p.position = point.GetPosition();
  if (controlType != engine::SplineControlType::Absent) {
    p.controlFirst = point.GetControlFirst();
    p.controlSecond = point.GetControlSecond();
  }
  return p;
}

void LevelGenerationLogic::CreatePath(LevelRefs* levelrefs, const LevelJsonObject& levelObj) {
  engine::SceneObject* path = levelrefs->gameObject()->AddChild("Path");
  auto* spline = path->AddComponent<engine::Spline>();
  for (const PathPoint& point : levelObj.PathPoints)
    spline->AddPoint(GetCurvePoint(GetControlType(point.ControlType), *spline, point));
  path->transform().SetLocalRotation(levelObj.PathRotation.GetRotation());
  levelrefs->path = spline;
}

std::string LevelGenerationLogic::CheckLevel(const nlohmann::json& json, const std::string& file) const {
  const LevelReport report = LevelValidator(templateRoles).ValidateJson(json, file);
  if (report.ok()) return "";
  std::string first;
  // Starts at -1 so that the first error brings it to 0 and is kept for the return, where Finish
  // logs it; later ones are logged here. Three errors end at 2 and give "(and 2 more problems)", a
  // single one adds nothing. Issues not marked as errors are passed over.
  int more = -1;
  for (const LevelIssue& issue : report.issues) {
    if (!issue.error) continue;
    const std::string line = (issue.where.empty() ? "" : issue.where + ": ") + issue.message;
    if (++more == 0)
      first = line;
    else
      engine::Log::Error("LEVEL: " + file + ": " + line);
  }
  return "LEVEL: " + file + ": the level is refused: " + first +
         (more > 0 ? " (and " + std::to_string(more) + " more problem" + (more == 1 ? ")" : "s)") : "");
}

void LevelGenerationLogic::TweenBar(float to, float seconds) {
  LevelLoadViewRefs* view = uiFeature ? uiFeature->levelLoadView.get() : nullptr;
  engine::UIImage* bar = view ? view->LoadProgressBar.get() : nullptr;
  if (!bar) return;
  // Two tweens on one bar would both write its fill, so the earlier one, such as the ten-second
  // crawl towards 0.8, is stopped first.
  engine::Tweens::Kill(bar);
  // The tween can outlive the bar, so both callbacks hold a Ref and test it instead of keeping the
  // raw pointer.
  engine::Ref<engine::UIImage> ref(bar);
  engine::Tweens::To<float>([ref] { return ref ? ref->fillAmount() : 0.0f; },
                            [ref](float v) {
                              if (ref) ref->SetFillAmount(v);
                            },
                            to, seconds)
      .SetTarget(bar);
}

engine::Task LevelGenerationLogic::BuildLevel(std::string level) {
  auto result = std::make_shared<engine::TaskState>();
  if (!isActiveAndEnabled()) {
    Finish(result, "LEVEL: " + level + ": the level builder is not active");
    return engine::Task(result);
  }
  if (running_ && !running_->done) {
    Finish(result, "LEVEL: " + level + ": another level is being built");
    return engine::Task(result);
  }
  // Set before the routine starts, so that OnDisable can fail this build from its first step.
  running_ = result;
  StartCoroutine(BuildRoutine(std::move(level), result));
  return engine::Task(result);
}

void LevelGenerationLogic::Finish(const std::shared_ptr<engine::TaskState>& result, const std::string& error) {
  if (!error.empty()) {
    engine::Log::Error(error);
    if (engine::SceneObject* root = building_.get()) scene()->Destroy(root);
  }
  // Letting go of the root is what keeps a finished level alive: were it still held, the next
  // build to fail early, say on an unreadable file, would destroy it in the branch above.
  building_ = nullptr;
  engine::Physics::autoSimulation = true;
  result->done = true;
  result->failed = !error.empty();
  result->error = error;
}

engine::Task LevelGenerationLogic::InstattiateLevelPrefab(LevelEnvPrefab prefabInfo,
                                                          engine::Ref<engine::SceneObject> parent) {
  auto result = std::make_shared<engine::TaskState>();
  StartCoroutine(PlaceRoutine(std::move(prefabInfo), std::move(parent), result));
  return engine::Task(result);
}

engine::Routine LevelGenerationLogic::PlaceRoutine(LevelEnvPrefab prefabInfo, engine::Ref<engine::SceneObject> parent,
                                                   std::shared_ptr<engine::TaskState> result) {
  auto request = engine::Assets::LoadTemplateAsync(prefabInfo.Name);
  if (!request.IsDone()) co_await request;
  // Looked up only after the wait, as the parent may have been destroyed meanwhile. If parent and
  // template are both missing, the error names the parent.
  engine::SceneObject* parentObject = parent.get();
  if (!request.ok() || !parentObject) {
    result->done = true;
    result->failed = true;
    result->error = !parentObject ? "the parent of '" + prefabInfo.Name + "' is gone"
                                  : "template '" + prefabInfo.Name + "' cannot be loaded" +
                                        (request.error().empty() ? "" : " (" + request.error() + ")");
    co_return;
  }
  engine::SceneObject* copy = scene()->Instantiate(*request.get(), parentObject);
  if (copy) Place(*copy, prefabInfo);
  result->done = true;
}

engine::Routine LevelGenerationLogic::BuildRoutine(std::string level, std::shared_ptr<engine::TaskState> result) {
  // Stays off across all the waits, so half-placed objects are not simulated. A new exit that
  // skips Finish would leave physics off.
  engine::Physics::autoSimulation = false;

  LevelFeature* feature = levelFeature.get();
  if (!feature || !feature->LevelCollection) {
    Finish(result, "LEVEL: " + level + ": no level collection to read it from");
    co_return;
  }
  const std::string file = feature->LevelCollection->PathOf(level);
  auto text = engine::Assets::LoadText(file);
  if (!text) {
    Finish(result, "LEVEL: " + file + ": the level file cannot be read");
    co_return;
  }
  std::string problem;
  auto json = engine::JsonReader::ParseText(*text, file, &problem);
  if (!json) {
    // A parse error names the file already.
    Finish(result, "LEVEL: " + (problem.rfind(file, 0) == 0 ? problem : file + ": " + problem));
    co_return;
  }
  // The check works on the raw JSON, so it comes before the conversion to records. Its text
  // already starts with "LEVEL: " and the file, and goes to Finish unchanged.
  if (std::string refused = CheckLevel(*json, file); !refused.empty()) {
    Finish(result, refused);
    co_return;
  }
  // No error counter is passed: a field of the wrong type does not end the build here, only a text
  // that is not a JSON object does.
  auto description = LevelJsonObject::FromJson(*json, file, &problem);
  if (!description) {
    Finish(result, "LEVEL: " + file + ": " + problem);
    co_return;
  }
  // The reference holds across the waits below because description lives in the routine's own
  // frame.
  const LevelJsonObject& levelObj = *description;

  // Every template the level places is asked for at once, before anything is waited for, and
  // all the loads and the settings gate of the first build are awaited together: a level takes
  // one frame for its loads however many templates it holds (none when all are built already),
  // and the placing below finds each template built and places the lists in their order within
  // one frame. A load that fails is reported by the placing of its first use, with the list and
  // index.
  {
    std::vector<engine::Task> loads;
    auto load = [&](const std::vector<LevelEnvPrefab>& list) {
      for (const LevelEnvPrefab& p : list)
        if (engine::Task t = engine::Assets::LoadTemplateAsync(p.Name); !t.IsDone()) loads.push_back(std::move(t));
    };
    load(levelObj.EnvPrefabs);
    for (const Camp& camp : levelObj.EnemiesCamps) load(camp.Prefabs);
    load(levelObj.FinishCamp.Prefabs);
    SettingsReady& ready = SettingsReady::Of(*scene());
    if (!ready.AllDone()) co_await ready.Wait();  // the first build waits for the settings loads
    // Tested again because a load may have ended while an earlier one was awaited.
    for (engine::Task& t : loads)
      if (!t.IsDone()) co_await t;
  }

  engine::SceneObject* root = scene()->CreateObject(level, nullptr);
  // Recorded as soon as the root exists, so that a failure or a disable from here on can destroy
  // it with everything placed under it.
  building_ = root;
  auto* refs = root->AddComponent<LevelRefs>();
  refs->levelIndex = levelObj.LevelIndex;
  refs->isBoss = levelObj.IsBoss;
  CreatePath(refs, levelObj);
  TweenBar(kBarAfterPath, kBarAfterPathSeconds);

  // Places a list under one parent, strictly one after another.
  auto failed = [&](const engine::Task& t, const std::string& what) {
    // On true, Finish has already run and the root is given up, so the caller must co_return at
    // once; the lambda cannot end the routine itself. With file "Levels/A", a bad third entry
    // reads "LEVEL: Levels/A: EnvPrefabs[2]: template ...".
    if (!t.IsFailed()) return false;
    Finish(result, "LEVEL: " + file + ": " + what + ": " + t.error());
    return true;
  };

  engine::SceneObject* env = root->AddChild("Env");
  env->transform().SetLocalPosition(levelObj.EnvParentLocalPosition.GetPosition());
  for (size_t i = 0; i < levelObj.EnvPrefabs.size(); ++i) {
    engine::Task t = InstattiateLevelPrefab(levelObj.EnvPrefabs[i], engine::Ref<engine::SceneObject>(env));
    if (!t.IsDone()) co_await t;
    if (failed(t, "EnvPrefabs[" + std::to_string(i) + "]")) co_return;
  }
  TweenBar(kBarAfterEnv, kBarStepSeconds);

  // Enemy camps and the finish camp are made alike, both with EnemyStageRefs. The enemy camps
  // share one name, so only their order under the root, which is the file's order, tells them
  // apart.
  auto buildCamp = [&](const Camp& camp, const char* name) {
    engine::SceneObject* o = root->AddChild(name);
    o->AddComponent<EnemyStageRefs>();
    o->transform().SetLocalPosition(camp.GetPosition());
    o->transform().SetLocalRotation(camp.GetRotation());
    return o;
  };
  for (size_t k = 0; k < levelObj.EnemiesCamps.size(); ++k) {
    const Camp& camp = levelObj.EnemiesCamps[k];
    engine::SceneObject* campObject = buildCamp(camp, "EnemyCamp");
    for (size_t i = 0; i < camp.Prefabs.size(); ++i) {
      engine::Task t = InstattiateLevelPrefab(camp.Prefabs[i], engine::Ref<engine::SceneObject>(campObject));
      if (!t.IsDone()) co_await t;
      if (failed(t, "EnemiesCamps[" + std::to_string(k) + "].Prefabs[" + std::to_string(i) + "]")) co_return;
    }
  }
  TweenBar(kBarAfterCamps, kBarStepSeconds);

  engine::SceneObject* finish = buildCamp(levelObj.FinishCamp, "FinishCamp");
  for (size_t i = 0; i < levelObj.FinishCamp.Prefabs.size(); ++i) {
    engine::Task t = InstattiateLevelPrefab(levelObj.FinishCamp.Prefabs[i], engine::Ref<engine::SceneObject>(finish));
    if (!t.IsDone()) co_await t;
    if (failed(t, "FinishCamp.Prefabs[" + std::to_string(i) + "]")) co_return;
  }
  // Nothing waits for this tween: the task completes right below, while the bar may still be
  // filling.
  TweenBar(1.0f, kBarStepSeconds);

  // Fetched again because the pointer taken at the start may have gone stale during the waits. It
  // is set before Finish, so whoever awaits the task finds the new level in place.
  if (LevelFeature* f = levelFeature.get()) f->level = refs;
  Finish(result, "");
}
