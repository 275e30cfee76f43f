#pragma once
// Names UI elements by the hub field path that holds them, e.g. "lobbyView.StartButton", so that
// scenarios, the autoplay bot and tests can click an element by name instead of by pixel.
//
// Screens register their buttons when they are built:
//   engine::UiPathRegistry::Register("lobbyView.StartButton", startButtonObject);
// Entries are weak: an element that has been destroyed reads as gone. Registering a path again
// replaces the earlier element. The UI system installs the clicker, which delivers a click to an
// element exactly as a pointer would (so an inactive or non-interactable button refuses it).
#include <functional>
#include <string>
#include <vector>

namespace engine {

class SceneObject;

class UiPathRegistry {
 public:
  static void Register(const std::string& path, SceneObject* element);
  static void Unregister(const std::string& path);
  static bool Has(const std::string& path);           // registered, even if since destroyed
  static SceneObject* Find(const std::string& path);  // nullptr when unknown or destroyed
  static std::vector<std::string> Paths();            // sorted
  static void Clear();                                // paths only, not the clicker

  // Returns false with a reason in `error` when the element refuses the click.
  using Clicker = std::function<bool(SceneObject& element, std::string& error)>;
  static void SetClicker(Clicker clicker);
  static bool HasClicker();
  // Resolves the path and clicks; false with a reason (unknown path, destroyed, refused, no UI system).
  static bool Click(const std::string& path, std::string& error);
};

}  // namespace engine
