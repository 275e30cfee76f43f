/*
 * Requests the template in Awake, then passes that request to a coroutine started in OnEnable,
 * whose task is tracked in SettingsReady so that whoever awaits the gate also waits for the
 * player.
 */
#include "game/core/PlayerFeature.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/core/SettingsReady.h"

void PlayerFeature::Awake() {
  request_ = engine::Assets::LoadTemplateAsync(kPlayerKey);
}

void PlayerFeature::OnEnable() {
  // An enable without a scene leaves loadStarted_ false, so a later one can still start the load;
  // once it is set, disabling and enabling again creates no second player.
  if (loadStarted_ || !scene()) return;
  loadStarted_ = true;
  auto handle = StartCoroutine(LoadPlayer(request_));
  SettingsReady::Of(*scene()).Track(kPlayerKey, handle.task());
}

engine::Routine PlayerFeature::LoadPlayer(engine::AssetRequest<engine::SceneObject> request) {
  // A later frame than the wake even when the template is cached, so OnPlayerLoaded finds every
  // subscriber in place.
  co_await engine::NextFrame();
  const bool ok = co_await request;
  if (!ok || !request.get()) {
    engine::Log::Error(std::string("PLAYER: template '") + kPlayerKey + "' did not load (" +
                       (request.error().empty() ? std::string("no asset") : request.error()) + ")");
    co_return;
  }
  engine::SceneObject* instance = scene()->Instantiate(*request.get(), nullptr);
  PlayerRefs* refs = instance ? instance->GetComponent<PlayerRefs>() : nullptr;
  if (!refs) {
    engine::Log::Error(std::string("PLAYER: template '") + kPlayerKey + "' has no PlayerRefs on its root");
    co_return;
  }
  // Stored before the raise, so handlers can already read player.
  player = refs;
  if (OnPlayerLoaded.HasHandlers()) OnPlayerLoaded.Raise();
}
