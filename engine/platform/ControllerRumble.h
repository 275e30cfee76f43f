#pragma once
// Plays haptic impacts as the rumble of an attached game controller (SDL). Open() starts SDL's
// game-controller subsystem and installs itself as the Haptics device; the first attached
// controller that can rumble is used, and controllers plugged in or out later are picked up at
// the next impact (the window's event loop keeps SDL's device list current). Close() removes
// the device and shuts the subsystem down again.
struct _SDL_GameController;

namespace engine {

struct RumbleSpec;

class ControllerRumble {
 public:
  ControllerRumble() = default;
  ~ControllerRumble() { Close(); }
  ControllerRumble(const ControllerRumble&) = delete;
  ControllerRumble& operator=(const ControllerRumble&) = delete;

  // False, with a log line, when SDL's game-controller subsystem cannot start.
  bool Open();
  void Close();
  bool hasController() { return Controller() != nullptr; }

 private:
  _SDL_GameController* Controller();  // the attached controller, opening one when needed
  void Play(const RumbleSpec& spec);

  bool open_ = false;
  _SDL_GameController* controller_ = nullptr;
};

}  // namespace engine
