/*
 * Maps path strings to weak element references and passes clicks on to an installed callback. The
 * map and the callback live in one process-wide state reached through S(), so whoever builds the
 * UI registers paths, the clicker is set separately, and Click needs both.
 */
#include "engine/ui/UiPathRegistry.h"

#include <map>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine {
namespace {

struct RegistryState {
  std::map<std::string, Ref<SceneObject>> elements;  // ordered: Paths() is stable
  UiPathRegistry::Clicker clicker;
};

// Built on first use, so it also works for calls made during static initialisation.
RegistryState& S() {
  static RegistryState state;
  return state;
}

}  // namespace

void UiPathRegistry::Register(const std::string& path, SceneObject* element) {
  S().elements[path] = Ref<SceneObject>(element);
}

void UiPathRegistry::Unregister(const std::string& path) {
  S().elements.erase(path);
}

bool UiPathRegistry::Has(const std::string& path) {
  return S().elements.count(path) != 0;
}

SceneObject* UiPathRegistry::Find(const std::string& path) {
  auto it = S().elements.find(path);
  return it == S().elements.end() ? nullptr : it->second.get();
}

std::vector<std::string> UiPathRegistry::Paths() {
  std::vector<std::string> out;
  for (auto& [path, ref] : S().elements) out.push_back(path);
  return out;
}

void UiPathRegistry::Clear() {
  S().elements.clear();
}

void UiPathRegistry::SetClicker(Clicker clicker) {
  S().clicker = std::move(clicker);
}

bool UiPathRegistry::HasClicker() {
  return static_cast<bool>(S().clicker);
}

bool UiPathRegistry::Click(const std::string& path, std::string& error) {
  // Has is asked before Find because Find gives nullptr for unknown and destroyed elements alike,
  // and the two get different messages.
  if (!Has(path)) {
    error = "no UI element is registered under '" + path + "'";
    return false;
  }
  SceneObject* element = Find(path);
  if (!element) {
    error = "the UI element '" + path + "' has been destroyed";
    return false;
  }
  // Calling an empty std::function would throw.
  if (!S().clicker) {
    error = "clicking UI elements needs the UI system, which has not installed its clicker";
    return false;
  }
  // From here the clicker decides, and fills in the error when it refuses.
  return S().clicker(*element, error);
}

}  // namespace engine
