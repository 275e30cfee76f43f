#include "content/GameScene.h"

#include "engine/core/Scene.h"

namespace content {

void BuildGameScene(engine::Scene& scene, const GameSceneOptions&) {
  // Grows as the game's domains land: hubs, services, camera, canvas and screens.
  engine::SceneObject* root = scene.CreateObject("Game");
  root->SetActive(false);
  root->SetActive(true);
}

}  // namespace content
