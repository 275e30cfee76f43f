#pragma once
// The desktop window (SDL2) with its OpenGL context, the letterboxed 9:16 game area, pointer
// input, the developer overlay (Dear ImGui) and screenshots.
//
// The game area is the largest 9:16 rectangle centred in the window; engine::Screen holds its
// size in pixels, and mouse and touch positions are mapped into it (origin bottom left) and
// pushed to engine::Input. F11 toggles fullscreen. Losing focus or minimising calls onPause,
// coming back calls onResume, closing calls onQuit (the app wires these to engine::Platform).
#include <functional>
#include <string>

#include <glm/glm.hpp>

struct SDL_Window;

namespace engine {

class GlRenderer;
struct UIDrawList;

struct WindowOptions {
  std::string title = "Quiver";
  int width = 720;  // window size in screen points
  int height = 1280;
  bool resizable = true;
  bool fullscreen = false;
  bool hidden = false;  // for tests and tools: no window on screen
  bool vsync = true;
  bool imgui = true;  // developer overlay
};

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Creates the window and a GL 3.3 core context (or GLES 3.0 where only that exists).
  // False, with a log line saying why, when no such context can be had.
  bool Open(const WindowOptions& options = {});
  void Close();
  bool isOpen() const { return window_ != nullptr; }
  bool isGles() const { return gles_; }
  const std::string& error() const { return error_; }

  // Handles pending events; false once the window has been asked to close.
  bool PollEvents();
  // Starts the overlay's frame (call once per frame before onImGui code runs in Render).
  void BeginFrame();
  // Draws the scene, the UI and the overlay into the back buffer and flushes, so that the frame
  // is rasterised while the caller goes on (ticking the next frame) until Present.
  void Render(GlRenderer& renderer, const UIDrawList* ui);
  // Writes the game area of the back buffer as PNG (after Render, before Present).
  bool SaveScreenshot(const std::string& path, const GlRenderer& renderer) const;
  // Shows the frame; a requested screenshot is written first.
  void Present(const GlRenderer* renderer = nullptr);
  void RequestScreenshot(std::string path) { pendingScreenshot_ = std::move(path); }

  void SetFullscreen(bool fullscreen);
  bool fullscreen() const { return fullscreen_; }
  glm::ivec2 drawableSize() const;
  glm::ivec4 gameViewport() const { return viewport_; }  // x, y, width, height, origin bottom left
  // Window point (SDL, origin top left) -> game-area pixel (origin bottom left).
  glm::vec2 WindowToGame(glm::vec2 windowPoint) const;

  std::function<void()> onPause;
  std::function<void()> onResume;
  std::function<void()> onQuit;
  std::function<void()> onImGui;           // draws overlay windows each frame
  std::function<void(int)> onFunctionKey;  // F1..F10 pressed (1..10), for developer toggles

  static bool OpenURL(const std::string& url);

 private:
  void UpdateViewport();
  void SetPaused(bool paused);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool gles_ = false;
  bool imgui_ = false;
  bool imguiFrame_ = false;
  bool fullscreen_ = false;
  bool paused_ = false;
  bool closeRequested_ = false;
  glm::ivec4 viewport_{0};
  std::string error_;
  std::string pendingScreenshot_;
  void DrawImmediateLabels();
};

}  // namespace engine
