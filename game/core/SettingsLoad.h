#pragma once
// The routine behind a hub's settings load by key. The hub requests the asset when it wakes and
// starts this routine on itself when first enabled (routines start on live components), and
// tracks the routine in SettingsReady:
//
//   void EnemyFeature::Awake() { request_ = engine::Assets::LoadSettingsAsync<EnemySettings>("EnemySettings"); }
//   void EnemyFeature::OnEnable() { StartSettingsLoad(*this, loadStarted_, request_, "EnemySettings", ...); }
//
// The completion steps (onLoaded) always run on a later frame than the wake, even for an asset
// already cached, so every component has subscribed before a "settings loaded" event is raised.
// A failed load ends the routine with an error line; onLoaded does not run and the hub's field
// stays empty.
#include <memory>
#include <string>
#include <utility>

#include "engine/assets/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "game/core/SettingsReady.h"

template <class T, class Fn>
engine::Routine AwaitSettings(engine::AssetRequest<T> request, std::string what, Fn onLoaded) {
  co_await engine::NextFrame();
  const bool ok = co_await request;
  if (!ok || !request.shared()) {
    engine::Log::Error("SETTINGS: " + what + " did not load (" +
                       (request.error().empty() ? std::string("no asset") : request.error()) +
                       "); the hub keeps no settings");
    co_return;
  }
  onLoaded(request.shared());
}

template <class T, class Fn>
void StartSettingsLoad(engine::Component& hub, bool& started, const engine::AssetRequest<T>& request,
                       const std::string& key, Fn onLoaded) {
  if (started || !hub.scene()) return;
  started = true;
  auto handle =
      hub.StartCoroutine(AwaitSettings<T, Fn>(request, "'" + key + "' for " + hub.TypeName(), std::move(onLoaded)));
  SettingsReady::Of(*hub.scene()).Track(key, handle.task());
}
