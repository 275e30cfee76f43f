// Renders one level in a hidden window and saves the picture, for designers checking a level's
// look without playing up to it.
//
//   levelshot --level 12 --out level12.png [--frames 90] [--start]
//
// --start presses Start and lets the player walk; the picture is taken after --frames frames.
// Needs an OpenGL context: a display, or SDL_VIDEODRIVER=offscreen.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

#include <nlohmann/json.hpp>

#include "content/GameScene.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Window.h"
#include "engine/render/GlRenderer.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UiPathRegistry.h"

int main(int argc, char** argv) {
  CLI::App app{"Saves a picture of a Quiver level"};
  int level = 1, frames = 90;
  std::string out = "level.png";
  bool start = false;
  app.add_option("--level", level, "level number in play order, from 1")->check(CLI::PositiveNumber);
  app.add_option("--frames", frames, "frames to run before the picture")->check(CLI::PositiveNumber);
  app.add_option("--out", out, "PNG file to write");
  app.add_flag("--start", start, "press Start so the run begins");
  CLI11_PARSE(app, argc, argv);

  engine::Window window;
  engine::WindowOptions wo;
  wo.hidden = true;
  wo.imgui = false;
  wo.vsync = false;
  if (!window.Open(wo)) {
    std::cerr << "levelshot: no window (" << window.error() << ")\n";
    return 2;
  }
  engine::GlRenderer renderer;
  if (!renderer.Init(window.isGles())) {
    std::cerr << "levelshot: no renderer\n";
    return 2;
  }
  const std::string dir = (std::filesystem::temp_directory_path() / "quiver_levelshot").string();
  std::filesystem::create_directories(dir);
  engine::Platform::SetDataDir(dir);
  engine::Prefs::Open(dir + "/prefs.json");
  engine::Prefs::SetString("StoredData",
                           nlohmann::json{{"completeLevelsCount", level - 1}, {"dataVersion", 1.0}}.dump());
  int result = 1;
  {
    engine::Scene scene;
    content::BuildGameScene(scene);
    for (int f = 0; f < frames; ++f) {
      window.PollEvents();
      scene.Tick(1.0f / 60.0f);
      if (start && f == 45)
        if (engine::SceneObject* b = engine::UiPathRegistry::Find("lobbyView.StartButton"))
          if (auto* button = b->GetComponent<engine::UIButton>()) button->Click();
      window.Render(renderer, &scene.System<engine::UISystem>().drawList());
      if (f + 1 == frames) result = window.SaveScreenshot(out, renderer) ? 0 : 1;
      window.Present(&renderer);
    }
  }
  engine::Prefs::Close();
  renderer.Shutdown();
  window.Close();
  std::filesystem::remove_all(dir);
  if (result == 0) std::cout << "levelshot: level " << level << " -> " << out << "\n";
  return result;
}
