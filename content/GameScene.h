#pragma once
// Assembles the game's scene: hubs, services, the camera, the UI canvas with its screens, and the
// level root. The window and the headless runner both start the game through this.
namespace engine {
class Scene;
}

namespace content {

struct GameSceneOptions {
  bool developerBuild = true;  // cheat panel and frame-rate label
};

// Builds everything under inactive roots, then activates them, so that every component wakes
// with the whole scene present.
void BuildGameScene(engine::Scene& scene, const GameSceneOptions& options = {});

// Registers every object template of the game with the asset catalog (idempotent).
void RegisterTemplates();

}  // namespace content
