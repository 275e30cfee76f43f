// Render textures: a camera with a target texture draws what it sees into that texture, never
// to the screen, and is never the main camera; a UI image of the texture's id shows the picture
// the right way up. The registry runs headless; the drawing needs a GL context (Xvfb or SDL's
// offscreen driver) and skips without one.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/GlWindowTest.h"
#include "engine/render/Image.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/UIDrawList.h"

namespace {
using namespace engine;

TEST(RenderTexture, IsAnImageWithASizeAndTheCameraTakesItsAspect) {
  const uint32_t a = RenderTexture::Create("test-a", 200, 100);
  EXPECT_TRUE(RenderTexture::Is(a));
  EXPECT_EQ(RenderTexture::Size(a), glm::ivec2(200, 100));
  EXPECT_EQ(RenderTexture::Create("test-a", 200, 100), a) << "the same name is the same texture";
  EXPECT_EQ(RenderTexture::Create("test-a", 64, 9000), a);
  EXPECT_EQ(RenderTexture::Size(a), glm::ivec2(64, 4096)) << "resized, and clamped";
  const uint32_t plain = ImageRegistry::Add(Image{});
  EXPECT_FALSE(RenderTexture::Is(plain));
  EXPECT_FALSE(RenderTexture::Is(0));
  EXPECT_EQ(RenderTexture::Size(plain), glm::ivec2(0, 0));

  Scene scene;
  auto* screen = scene.CreateObject("Screen")->AddComponent<Camera>();
  auto* preview = scene.CreateObject("Preview")->AddComponent<Camera>();
  preview->targetTexture = RenderTexture::Create("test-b", 300, 150);
  EXPECT_FLOAT_EQ(preview->aspect(), 2.0f);
  EXPECT_EQ(Camera::main(), screen);
  screen->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr) << "a camera that draws into a texture is never the main one";
}

class RenderTextureGlTest : public GlWindowTest {
 protected:
  static glm::ivec3 At(const std::vector<uint8_t>& px, int w, int x, int yFromTop) {
    const size_t i = (static_cast<size_t>(yFromTop) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
    return {px[i], px[i + 1], px[i + 2]};
  }
};

TEST_F(RenderTextureGlTest, ATargetCameraDrawsIntoItsTextureAndTheUiShowsItUpright) {
  Scene scene;
  // The preview first, and marked main: it must still not take the screen.
  auto* previewObject = scene.CreateObject("Preview");
  previewObject->transform().SetPosition({0, -500, 0});
  auto* preview = previewObject->AddComponent<Camera>();
  preview->farClipPlane = 20.0f;
  const uint32_t texture = RenderTexture::Create("test-gl", 64, 64);
  RenderTexture::SetClearColor(texture, {0.0f, 0.0f, 1.0f, 1.0f});
  preview->targetTexture = texture;
  // In the preview: a green box filling the upper half of its view, nothing below.
  auto* green = scene.CreateObject("Green");
  green->transform().SetPosition({0, -500 + 1.2f, 4});
  green->transform().SetLocalScale({6, 2.2f, 0.5f});
  green->AddComponent<MeshRenderer>(Mesh::Box(), Material::Create("Green", {0.1f, 0.9f, 0.1f, 1}));
  // On the screen: a red box in the middle.
  AddCameraAndSun(scene);
  auto* red = scene.CreateObject("Red");
  red->transform().SetPosition({0, 1, 0});
  red->transform().SetLocalScale({2, 2, 2});
  red->AddComponent<MeshRenderer>(Mesh::Box(), Material::Create("Red", {0.9f, 0.1f, 0.1f, 1}));
  scene.Tick(1.0f / 60.0f);

  // The texture over the left third of the screen, as a UI image maps it (v = 0 at the top).
  UIDrawList ui;
  ui.vertices = {{{0, 0}, {0, 1}, 0xFFFFFFFFu},
                 {{60, 0}, {1, 1}, 0xFFFFFFFFu},
                 {{60, 320}, {1, 0}, 0xFFFFFFFFu},
                 {{0, 320}, {0, 0}, 0xFFFFFFFFu}};
  ui.indices = {0, 1, 2, 0, 2, 3};
  ui.commands.push_back({texture, false, {0, 0, 0, 0}, 0, 6});
  window.Render(renderer, &ui);
  EXPECT_EQ(renderer.stats().renderTargets, 1);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(renderer.ReadPixels(px, w, h));
  const glm::ivec3 top = At(px, w, 30, 40), bottom = At(px, w, 30, 290), middle = At(px, w, 120, 160);
  EXPECT_GT(top.g, top.r + 60) << "the green box is at the top of the picture";
  EXPECT_GT(top.g, top.b + 60);
  EXPECT_GT(bottom.b, bottom.g + 60) << "the clear colour under it";
  EXPECT_GT(middle.r, middle.g + 60) << "the screen still shows the main camera's red box";
  window.Present();

  // Switched off, the camera draws nothing more.
  previewObject->SetActive(false);
  window.Render(renderer, &ui);
  EXPECT_EQ(renderer.stats().renderTargets, 0);
  window.Present();
}

}  // namespace
