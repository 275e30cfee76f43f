/*
 * Turns a "select_arrow" step into a click on the play screen's button of that arrow kind. The
 * work has two phases: SelectArrowVerb checks the JSON value and returns a closure, and that
 * closure later calls PressArrowButton with the scene of the run. A bad name is thus reported
 * before any scene is touched, while a missing, locked or held button shows up only when the step
 * runs.
 */
#include "app/ArrowVerbs.h"

#include <array>
#include <utility>

#include "app/ScenarioVerbs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UiPathRegistry.h"
#include "game/core/UIFeature.h"
#include "game/level/PlayViewRefs.h"
#include "game/weapon/ArrowSelectButtonRefs.h"

namespace app {
namespace {

// EnumArrowType::None has no entry, so "None" is refused like an unknown name. SelectArrowVerb's
// error text repeats these names by hand; change both together.
constexpr std::array<std::pair<const char*, EnumArrowType>, 10> kKinds{{
    {"Default", EnumArrowType::Default},
    {"Fire", EnumArrowType::Fire},
    {"Ice", EnumArrowType::Ice},
    {"Electro", EnumArrowType::Electro},
    {"Universe", EnumArrowType::Universe},
    {"Magic", EnumArrowType::Magic},
    {"Tornado", EnumArrowType::Tornado},
    {"Holy", EnumArrowType::Holy},
    {"Dragon", EnumArrowType::Dragon},
    {"Demonic", EnumArrowType::Demonic},
}};

StepStatus PressArrowButton(RunContext& ctx, EnumArrowType type, const std::string& name, std::string& error) {
  UIFeature* ui = ctx.scene().Find<UIFeature>();
  PlayViewRefs* view = ui ? ui->playView.get() : nullptr;
  if (!view) {
    error = "select_arrow: the game has no play screen";
    return StepStatus::Failed;
  }
  // Null slots are skipped. The first button of the kind settles the result, even when it fails;
  // later ones are not tried.
  for (size_t i = 0; i < view->SelectButtons.size(); ++i) {
    ArrowSelectButtonRefs* b = view->SelectButtons[i].get();
    if (!b || b->type != type) continue;
    engine::SceneObject* obj = b->Button ? b->Button->gameObject() : b->gameObject();
    if (!obj->activeSelf()) {
      error = "select_arrow: the " + name + " arrow is locked";
      return StepStatus::Failed;
    }
    // Open but held: the tutorial keeps the buttons it is not teaching switched off, and a finger
    // on one would change nothing.
    if (b->Button && (!b->Button->enabled() || !b->Button->interactable)) {
      error = "select_arrow: the " + name + " arrow button is held (it takes no press now)";
      return StepStatus::Failed;
    }
    // The path uses the slot index, not the kind: a match at i = 2 clicks
    // "playView.SelectButtons[2]".
    const std::string path = "playView.SelectButtons[" + std::to_string(i) + "]";
    std::string why;
    if (!engine::UiPathRegistry::Click(path, why)) {
      error = "select_arrow: the " + name + " arrow button (" + path + ") refused the click: " + why;
      return StepStatus::Failed;
    }
    return StepStatus::Done;
  }
  error = "select_arrow: the play screen has no button for the " + name + " arrow";
  return StepStatus::Failed;
}

StepRun SelectArrowVerb(const nlohmann::json& v, const nlohmann::json&, std::string& error) {
  EnumArrowType type = EnumArrowType::None;
  // The is_string test must come first, because get<std::string> throws on other JSON types.
  if (!v.is_string() || !ParseArrowKind(v.get<std::string>(), type)) {
    error =
        "\"select_arrow\" takes an arrow kind: Default, Fire, Ice, Electro, Universe, Magic, Tornado, Holy, "
        "Dragon or Demonic";
    return {};
  }
  const std::string name = v.get<std::string>();
  // Captures copies, since the closure outlives this call's arguments; run-time failures go to
  // err, not error.
  return [type, name](RunContext& ctx, std::string& err) { return PressArrowButton(ctx, type, name, err); };
}

// Registers at start-up whenever this file is linked in; RegisterArrowVerbs() makes sure it is.
[[maybe_unused]] const bool kRegistered = [] {
  RegisterArrowVerbs();
  return true;
}();

}  // namespace

bool ParseArrowKind(const std::string& name, EnumArrowType& out) {
  // Without a match, out keeps the caller's value.
  for (const auto& [n, t] : kKinds)
    if (name == n) {
      out = t;
      return true;
    }
  return false;
}

void RegisterArrowVerbs() {
  ScenarioVerbs::Register("select_arrow", SelectArrowVerb);
}

}  // namespace app
