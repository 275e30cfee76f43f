/*
 * Connects haptic impacts to SDL rumble. Open() installs a lambda capturing this object as the
 * Haptics device, and an impact then reaches Play(), which asks Controller() for a live handle.
 * Because that lookup is repeated for each impact, a detached controller is dropped and replaced
 * without handling any SDL events here.
 */
#include "engine/platform/ControllerRumble.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Haptics.h"

namespace engine {
namespace {
Uint16 Strength(float s) {
  // Maps 0..1 onto the 16-bit motor range and rounds to nearest: 0.35 gives 22937.75, which the
  // cast cuts to 22937.
  return static_cast<Uint16>(std::clamp(s, 0.0f, 1.0f) * 65535.0f + 0.5f);
}
}  // namespace

bool ControllerRumble::Open() {
  if (open_) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Warning(std::string("HAPTICS: no game controller support: ") + SDL_GetError());
    return false;
  }
  open_ = true;
  Haptics::device = [this](const RumbleSpec& spec) { Play(spec); };
  if (Controller()) Log::Info(std::string("HAPTICS: rumble on ") + SDL_GameControllerName(controller_));
  return true;
}

void ControllerRumble::Close() {
  if (!open_) return;
  // Removed first, because the installed lambda holds this object's pointer and must not outlive
  // it.
  Haptics::device = nullptr;
  if (controller_) SDL_GameControllerClose(controller_);
  controller_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  open_ = false;
}

SDL_GameController* ControllerRumble::Controller() {
  if (!open_) return nullptr;
  if (controller_ && SDL_GameControllerGetAttached(controller_)) return controller_;
  if (controller_) SDL_GameControllerClose(controller_);
  controller_ = nullptr;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    SDL_GameController* c = SDL_GameControllerOpen(i);
    if (!c) continue;
    if (SDL_GameControllerHasRumble(c)) {
      controller_ = c;
      break;
    }
    // Opened only to ask about rumble, so the handle is released before trying the next device.
    SDL_GameControllerClose(c);
  }
  return controller_;
}

void ControllerRumble::Play(const RumbleSpec& spec) {
  if (SDL_GameController* c = Controller())
    SDL_GameControllerRumble(c, Strength(spec.lowFrequency), Strength(spec.highFrequency), spec.milliseconds);
}

}  // namespace engine
