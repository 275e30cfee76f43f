#include "game/core/GlobalSceneObject.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/core/SaveAndLoadDataFeature.h"

namespace {

engine::SceneObject* CreateFromTemplate(engine::Component& owner, const std::string& key) {
  engine::Scene* scene = owner.scene();
  if (!scene) return nullptr;
  engine::SceneObject* tmpl = engine::Assets::GetTemplate(key);  // logs an unknown key
  if (!tmpl) return nullptr;
  return scene->Instantiate(*tmpl, owner.gameObject());
}

}  // namespace

void GlobalSceneObject::CreateGlobalObjects() {
  // The tween library needs no start-up: tweens are pooled by the scene and have no capacity limit.
  if (engine::SceneObject* save = CreateFromTemplate(*this, saveAndLoad)) {
    if (auto* feature = save->GetComponent<SaveAndLoadDataFeature>())
      feature->TryLoadData();
    else
      engine::Log::Error("CORE: template '" + saveAndLoad + "' has no SaveAndLoadDataFeature on its root");
  }
  CreateFromTemplate(*this, analyticsFeature);
  CreateFromTemplate(*this, audioFeature);
  CreateFromTemplate(*this, sociumInit);
  CreateFromTemplate(*this, trackionObject);
}
