/*
 * Adds two verbs that act on the running tutorial. Both look up their scene objects when the step
 * runs, through the context or the UI path registry. tap_aim polls once per frame until it can tap
 * or its time is up, while show_tutor sets its switch and is done in one call.
 */
#include "app/TutorialVerbs.h"

#include <cstdio>
#include <string>

#include "app/ScenarioVerbs.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/UiPathRegistry.h"
#include "game/core/BowFeature.h"
#include "game/core/TutorialFeature.h"
#include "game/tutorial/AimRefs.h"

namespace app {
namespace {

using json = nlohmann::json;

constexpr double kDefaultAimTimeout = 30.0;

StepRun TapAimVerb(const json& v, const json& step, std::string& error) {
  if (!v.is_string() || v.get<std::string>().empty()) {
    error = "\"tap_aim\" takes the name of an aim mark, e.g. \"firstAims[0]\"";
    return {};
  }
  double timeout = kDefaultAimTimeout;
  if (auto t = step.find("timeout"); t != step.end()) {
    if (!t->is_number() || t->get<double>() <= 0.0) {
      error = "\"timeout\" takes seconds (more than 0)";
      return {};
    }
    timeout = t->get<double>();
  }
  const std::string name = v.get<std::string>();
  double deadline = -1.0;
  return [name, timeout, deadline](RunContext& ctx, std::string& err) mutable {
    if (deadline < 0) deadline = engine::Time::unscaledTime + timeout;
    // Looked up afresh in every frame, so no pointer into the scene is kept between frames.
    // "firstAims[0]" becomes "TutorialFeature.firstAims[0]".
    engine::SceneObject* o = engine::UiPathRegistry::Find("TutorialFeature." + name);
    AimRefs* aim = o ? o->GetComponent<AimRefs>() : nullptr;
    // A missing mark fails at once; only a hidden mark or an unloaded bow is waited for.
    if (!aim) {
      err = "tap_aim: the tutorial has no aim mark '" + name + "'";
      return StepStatus::Failed;
    }
    TutorialFeature* tutorial = ctx.scene().Find<TutorialFeature>();
    BowFeature* bow = ctx.scene().Find<BowFeature>();
    const bool shown = o->activeInHierarchy() && tutorial && tutorial->TutorView && tutorial->TutorView->IsShown();
    if (shown && bow && bow->isLoaded) {
      // x and y go to Tap() unconverted as screen pixels; z is dropped.
      const glm::vec3 p = aim->transform().position();
      engine::Input::Tap({p.x, p.y});
      return StepStatus::Done;
    }
    // Reached only when no tap was possible in this frame. With a timeout of 20 first run at
    // unscaled time 5, the step fails in the first such frame at or after 25.
    if (engine::Time::unscaledTime >= deadline) {
      char buf[160];
      // A very long mark name is cut to fit the buffer.
      std::snprintf(buf, sizeof buf, "tap_aim: the aim mark '%s' was not shown with the bow loaded within %g s",
                    name.c_str(), timeout);
      err = buf;
      return StepStatus::Failed;
    }
    return StepStatus::Running;
  };
}

StepRun ShowTutorVerb(const json& v, const json&, std::string& error) {
  if (!v.is_boolean()) {
    error = "\"show_tutor\" takes true or false";
    return {};
  }
  const bool on = v.get<bool>();
  return [on](RunContext& ctx, std::string& err) {
    TutorialFeature* tutorial = ctx.scene().Find<TutorialFeature>();
    if (!tutorial) {
      err = "show_tutor: the game has no tutorial";
      return StepStatus::Failed;
    }
    tutorial->isShowTutor = on;
    return StepStatus::Done;
  };
}

// Runs during static initialization, which works because the verb registry is built on first use.
// A later call to RegisterTutorialVerbs() just replaces both entries with the same verbs.
[[maybe_unused]] const bool kRegistered = [] {
  RegisterTutorialVerbs();
  return true;
}();

}  // namespace

void RegisterTutorialVerbs() {
  ScenarioVerbs::Register("tap_aim", TapAimVerb, {"timeout"});
  ScenarioVerbs::Register("show_tutor", ShowTutorVerb);
}

}  // namespace app
