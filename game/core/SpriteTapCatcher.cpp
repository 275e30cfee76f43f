/*
 * The overrides write the optional log line first and then raise their channel, which is skipped
 * when it has no handlers. Enter, exit, down and up drop the event data; only the click passes it
 * on.
 */
#include "game/core/SpriteTapCatcher.h"

#include "engine/core/Log.h"

void SpriteTapCatcher::OnPointerEnter(const engine::PointerEventData&) {
  if (showLog) engine::Log::Info("Enter " + name());
  if (OnEnter.HasHandlers()) OnEnter.Raise();
}
void SpriteTapCatcher::OnPointerExit(const engine::PointerEventData&) {
  if (showLog) engine::Log::Info("Exit " + name());
  if (OnExit.HasHandlers()) OnExit.Raise();
}
void SpriteTapCatcher::OnPointerDown(const engine::PointerEventData&) {
  if (showLog) engine::Log::Info("Down " + name());
  if (OnDown.HasHandlers()) OnDown.Raise();
}
void SpriteTapCatcher::OnPointerUp(const engine::PointerEventData&) {
  if (showLog) engine::Log::Info("Up " + name());
  if (OnUp.HasHandlers()) OnUp.Raise();
}
void SpriteTapCatcher::OnPointerClick(const engine::PointerEventData& e) {
  if (showLog) engine::Log::Info("Click " + name());
  // Handlers receive a reference to the caller's event, so one that needs it later must copy what
  // it uses.
  if (OnClick.HasHandlers()) OnClick.Raise(e);
}
