// [SECTION] opening and closing
// [SECTION] events and input
// [SECTION] frame
#include "engine/platform/Window.h"

#include "engine/ui/ImmediateGui.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/render/GlRenderer.h"

namespace engine {
namespace {
constexpr float kGameAspect = 9.0f / 16.0f;  // width / height of the portrait game area

// Requests a 3.3 core context, or ES 3.0 when gles is true. The attributes are global SDL state,
// so each attempt sets all three again. Returns null when the driver refuses, leaving SDL's error
// text for the caller.
SDL_GLContext TryContext(SDL_Window* w, bool gles) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
  return SDL_GL_CreateContext(w);
}
}  // namespace

// ---- [SECTION] opening and closing ----

Window::~Window() {
  Close();
}

// Builds in dependency order: video subsystem, window, GL context, version check, then ImGui. Each
// failure undoes what was already built, leaves the message in error_ and returns false. An
// already open window is closed first, so the call can be repeated.
bool Window::Open(const WindowOptions& o) {
  Close();
  error_.clear();
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive once, as touches
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error_ = std::string("WINDOW: cannot start the video system: ") + SDL_GetError();
    Log::Error(error_);
    return false;
  }
  // The framebuffer attributes must be set before SDL_CreateWindow, which uses them to choose the
  // window's pixel format.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
  window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!window_) {
    error_ = std::string("WINDOW: cannot create the window: ") + SDL_GetError();
    Log::Error(error_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  gles_ = false;
  context_ = TryContext(window_, false);
  if (!context_) {
    // Copied before the second attempt, which may replace SDL's error text; the message reports
    // why the desktop context failed.
    const std::string coreError = SDL_GetError();
    context_ = TryContext(window_, true);
    gles_ = context_ != nullptr;
    if (!context_) {
      error_ = "WINDOW: no OpenGL 3.3 (or OpenGL ES 3.0) context could be created (" + coreError +
               "). Update the graphics driver, or run the game with --headless.";
      Log::Error(error_);
      SDL_DestroyWindow(window_);
      window_ = nullptr;
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
      return false;
    }
  }
  SDL_GL_MakeCurrent(window_, context_);
  // epoxy reports the version as major * 10 + minor, so 3.3 is 33 and ES 3.0 is 30. It queries the
  // current context, hence the SDL_GL_MakeCurrent before it.
  const int version = epoxy_gl_version();
  if ((!gles_ && version < 33) || (gles_ && version < 30)) {
    error_ = "WINDOW: the OpenGL context is version " + std::to_string(version / 10) + "." +
             std::to_string(version % 10) + ", the game needs 3.3. Update the graphics driver, or run with --headless.";
    Log::Error(error_);
    Close();
    return false;
  }
  SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
  Log::Info(std::string("WINDOW: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", " +
            reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  if (o.imgui) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini next to the game
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(window_, context_);
    // The GLSL version line has to match the kind of context obtained, or ImGui's shaders would
    // not compile.
    ImGui_ImplOpenGL3_Init(gles_ ? "#version 300 es" : "#version 330 core");
    imgui_ = true;
  }
  fullscreen_ = false;
  if (o.fullscreen) SetFullscreen(true);
  UpdateViewport();
  return true;
}

// Tears down in reverse order of Open(): the ImGui renderer frees GL objects and needs the context
// alive, and the context goes before its window. Handles and flags are cleared on the way, so
// repeated calls, a partly finished Open() and the destructor all work.
void Window::Close() {
  if (imgui_) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    imgui_ = false;
    imguiFrame_ = false;
  }
  if (context_) {
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = nullptr;
  }
  if (window_) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    // Tied to the window because Open() itself quits the subsystem when it fails without one; SDL
    // counts these calls, so each init needs exactly one quit.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
}

void Window::SetFullscreen(bool on) {
  if (!window_) return;
  // The flag follows only a successful switch, so after a failure the next F11 asks for the same
  // mode again.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
  UpdateViewport();
}

glm::ivec2 Window::drawableSize() const {
  int w = 0, h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

// Fits the largest 9:16 area into the drawable and centres it. A 1920x1080 drawable is too wide:
// the width becomes 1080 * 0.5625 = 607.5, rounded to 608, and the left bar is (1920 - 608) / 2 =
// 656. A 1080x2400 one is too tall: the height becomes 1920, with bars of 240. Screen receives the
// size of the game area, not of the window.
void Window::UpdateViewport() {
  const glm::ivec2 d = drawableSize();
  if (d.x <= 0 || d.y <= 0) return;  // minimised: keep the last size
  int w = d.x, h = d.y;
  if (static_cast<float>(d.x) / static_cast<float>(d.y) > kGameAspect) {
    w = static_cast<int>(static_cast<float>(d.y) * kGameAspect + 0.5f);
  } else {
    h = static_cast<int>(static_cast<float>(d.x) / kGameAspect + 0.5f);
  }
  viewport_ = {(d.x - w) / 2, (d.y - h) / 2, w, h};
  Screen::width = w;
  Screen::height = h;
}

bool Window::OpenURL(const std::string& url) {
  return SDL_OpenURL(url.c_str()) == 0;
}

// ---- [SECTION] events and input ----

glm::vec2 Window::WindowToGame(glm::vec2 p) const {
  int ww = 1, wh = 1;
  if (window_) SDL_GetWindowSize(window_, &ww, &wh);
  const glm::ivec2 d = drawableSize();
  // Mouse positions come in window units, which differ from pixels on high-DPI displays. With a
  // 960x540 window, a 1920x1080 drawable and the game area at x 656, the point (480, 270) scales
  // by 2 to (960, 540); flipping y gives 540, and subtracting the area's origin gives (304, 540).
  const float sx = ww > 0 ? static_cast<float>(d.x) / static_cast<float>(ww) : 1.0f;
  const float sy = wh > 0 ? static_cast<float>(d.y) / static_cast<float>(wh) : 1.0f;
  const float fx = p.x * sx, fy = static_cast<float>(d.y) - p.y * sy;  // framebuffer, origin bottom left
  return {fx - static_cast<float>(viewport_.x), fy - static_cast<float>(viewport_.y)};
}

void Window::SetPaused(bool paused) {
  // Minimising can report both a lost focus and a minimise event; comparing with the stored state
  // makes each callback run once per change.
  if (paused == paused_) return;
  paused_ = paused;
  if (paused && onPause) onPause();
  if (!paused && onResume) onResume();
}

bool Window::PollEvents() {
  if (!window_) return false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // ImGui sees every event, including those the game also handles. WantCaptureMouse is refreshed
    // when an ImGui frame starts, so it reflects the latest frame rather than this event.
    if (imgui_) ImGui_ImplSDL2_ProcessEvent(&e);
    const bool overlayHasMouse = imgui_ && ImGui::GetIO().WantCaptureMouse;
    switch (e.type) {
      case SDL_QUIT:
        // Latched, so onQuit runs for the first quit event only, while PollEvents() keeps
        // returning false afterwards.
        if (!closeRequested_) {
          closeRequested_ = true;
          if (onQuit) onQuit();
        }
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED:
            UpdateViewport();
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
          case SDL_WINDOWEVENT_MINIMIZED:
            SetPaused(true);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_RESTORED:
            SetPaused(false);
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
        // Key repeats are ignored; otherwise holding F11 would keep flipping the mode.
        if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) SetFullscreen(!fullscreen_);
        // The key codes F1 to F10 are consecutive, so the callback receives 1 for F1 and 10 for
        // F10.
        if (e.key.keysym.sym >= SDLK_F1 && e.key.keysym.sym <= SDLK_F10 && !e.key.repeat && onFunctionKey)
          onFunctionKey(static_cast<int>(e.key.keysym.sym - SDLK_F1) + 1);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        const glm::vec2 p = WindowToGame({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        // Only presses are filtered. A release is passed on wherever it happens, so a drag that
        // starts in the game and ends on a bar still gets its Up and pointerHeld is cleared.
        if (down && (overlayHasMouse || p.x < 0 || p.y < 0 || p.x >= static_cast<float>(viewport_.z) ||
                     p.y >= static_cast<float>(viewport_.w)))
          break;  // presses on the bars or the overlay are not taps
        Input::pointerPosition = p;
        Input::pointerHeld = down;
        Input::Push({down ? PointerAction::Down : PointerAction::Up, p, 0});
        break;
      }
      case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        const glm::vec2 p = WindowToGame({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
        Input::pointerPosition = p;
        // The position is updated even while the overlay has the mouse; only the Move event is
        // withheld.
        if (!overlayHasMouse) Input::Push({PointerAction::Move, p, 0});
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        // SDL gives finger positions as fractions of the window, so they are scaled to window
        // units first: 0.5 across a 960-wide window is 480.
        const glm::vec2 p = WindowToGame({e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh)});
        const PointerAction a = e.type == SDL_FINGERDOWN ? PointerAction::Down
                                : e.type == SDL_FINGERUP ? PointerAction::Up
                                                         : PointerAction::Move;
        // Id 0 belongs to the mouse, so fingers start at 1: finger 0 becomes 1, and the mask keeps
        // the result within 1..65536.
        const int id = 1 + static_cast<int>(e.tfinger.fingerId & 0xFFFF);
        Input::pointerPosition = p;
        Input::pointerHeld = a != PointerAction::Up;
        Input::Push({a, p, id});
        break;
      }
      default:
        break;
    }
  }
  return !closeRequested_;
}

// ---- [SECTION] frame ----

void Window::BeginFrame() {
  // Render() calls this as well, so a caller may start the ImGui frame early to add widgets during
  // the update, or not at all; the flag prevents a second NewFrame before the frame is rendered.
  if (!imgui_ || imguiFrame_) return;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  imguiFrame_ = true;
}

void Window::Render(GlRenderer& renderer, const UIDrawList* ui) {
  if (!window_) return;
  const glm::ivec2 d = drawableSize();
  // Bars exist only when the game area is smaller than the drawable. The scissor test is switched
  // off because glClear obeys it and would leave part of the bars uncleared.
  if (viewport_.z != d.x || viewport_.w != d.y) {
    glViewport(0, 0, d.x, d.y);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);  // the letterbox bars
    glClear(GL_COLOR_BUFFER_BIT);
  }
  renderer.Render(ui, viewport_);
  if (imgui_) {
    BeginFrame();
    // Callback widgets and labels must be added between BeginFrame() and ImGui::Render(), which
    // closes the frame; clearing imguiFrame_ then lets the next one start.
    if (onImGui) onImGui();
    DrawImmediateLabels();
    ImGui::Render();
    imguiFrame_ = false;
    glViewport(0, 0, d.x, d.y);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  }
  // Hand the frame over now: a software rasteriser starts on its own threads while the game
  // goes on, instead of at the swap.
  glFlush();
}

// Labels that components (the frame-rate counter) added during the frame, in game-area pixels
// with the origin at the top left; the game area sits inside the letterbox.
void Window::DrawImmediateLabels() {
  const size_t n = ImmediateGui::count();
  if (n == 0) return;
  // The foreground list is drawn after all ImGui windows, so labels stay visible above the
  // overlay.
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  for (size_t i = 0; i < n; ++i) {
    const GuiLabel& l = ImmediateGui::label(i);
    const ImU32 color = ImGui::ColorConvertFloat4ToU32(ImVec4(l.color.r, l.color.g, l.color.b, l.color.a));
    // The viewport is bottom-left based; ImGui is top-left based in window pixels.
    const float x = static_cast<float>(viewport_.x) + l.rect.x;
    const float y = static_cast<float>(drawableSize().y - (viewport_.y + viewport_.w)) + l.rect.y;
    dl->AddText(ImGui::GetFont(), static_cast<float>(l.fontSize), ImVec2(x, y), color, l.text.c_str());
  }
  // Labels last one frame; without this, the next frame would draw them again along with its own.
  ImmediateGui::Clear();
}

bool Window::SaveScreenshot(const std::string& path, const GlRenderer& renderer) const {
  return renderer.SavePng(path);
}

void Window::Present(const GlRenderer* renderer) {
  if (!window_) return;
  // Saved before the swap, because the back buffer's content is undefined afterwards. Without a
  // renderer the request stays pending until a Present() call that passes one.
  if (!pendingScreenshot_.empty() && renderer) {
    renderer->SavePng(pendingScreenshot_);
    pendingScreenshot_.clear();
  }
  SDL_GL_SwapWindow(window_);
}

}  // namespace engine
