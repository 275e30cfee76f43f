#pragma once
// A small real window (180 x 320) with the GL renderer, for tests that draw and read back pixels.
// Runs under Xvfb, or with SDL's offscreen (EGL) driver when there is no display; skips when no
// GL 3.3 context can be created at all. Puts the screen size and render settings back after.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"

class GlWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::WindowOptions o;
    o.width = 180;
    o.height = 320;
    o.imgui = false;
    o.vsync = false;
    o.resizable = false;
    if (!window.Open(o)) GTEST_SKIP() << "no GL context: " << window.error();
    ASSERT_TRUE(renderer.Init(window.isGles()));
    engine::RenderSettings::Reset();
  }
  void TearDown() override {
    renderer.Shutdown();
    window.Close();
    engine::Screen::width = 720;
    engine::Screen::height = 1280;
    engine::RenderSettings::Reset();
  }
  // The main camera, 8 m back and 3 m up looking at (0, 1, 0), and a sun from the upper left.
  static void AddCameraAndSun(engine::Scene& scene) {
    auto* cam = scene.CreateObject("Camera");
    cam->transform().SetPosition({0, 3, -8});
    cam->transform().LookAt({0, 1, 0});
    cam->AddComponent<engine::Camera>();
    auto* sun = scene.CreateObject("Sun");
    sun->transform().SetEulerAngles({50, -30, 0});
    sun->AddComponent<engine::Light>();
  }
  engine::Window window;
  engine::GlRenderer renderer;
};
