// Renders a tiny scene through the real window and GL renderer and checks where colours land.
// Runs under Xvfb, or with SDL's offscreen (EGL) driver when there is no display; skips when
// no GL 3.3 context can be created at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <epoxy/gl.h>
#include <stb/stb_image.h>

#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/GlWindowTest.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/UIDrawList.h"

namespace {
using namespace engine;

struct Rgb {
  int r, g, b;
};

class GlRenderTest : public GlWindowTest {
 protected:
  Rgb At(const std::vector<uint8_t>& px, int w, int h, float fx, float fy) {  // fy from the top
    const int x = static_cast<int>(fx * static_cast<float>(w - 1));
    const int y = static_cast<int>(fy * static_cast<float>(h - 1));
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
    return {px[i], px[i + 1], px[i + 2]};
  }
  void BuildScene(Scene& scene) {
    AddCameraAndSun(scene);
    auto* ground = scene.CreateObject("Ground");
    ground->transform().SetLocalScale({6, 1, 6});
    ground->AddComponent<MeshRenderer>(Mesh::Plane(), Material::Create("Grass", {0.35f, 0.7f, 0.3f, 1}));
    auto* box = scene.CreateObject("Box");
    box->transform().SetPosition({0, 1, 0});
    box->transform().SetLocalScale({2, 2, 2});
    box->AddComponent<MeshRenderer>(Mesh::Box(), Material::Create("Red", {0.9f, 0.1f, 0.1f, 1}))->castShadows = true;
  }
};

TEST_F(GlRenderTest, SkyGroundAndBoxLandWhereTheyBelong) {
  Scene scene;
  BuildScene(scene);
  // A UI quad in the bottom-left corner, white.
  UIDrawList ui;
  ui.vertices = {{{0, 0}, {0, 0}, 0xFFFFFFFFu},
                 {{20, 0}, {1, 0}, 0xFFFFFFFFu},
                 {{20, 20}, {1, 1}, 0xFFFFFFFFu},
                 {{0, 20}, {0, 1}, 0xFFFFFFFFu}};
  ui.indices = {0, 1, 2, 0, 2, 3};
  ui.commands.push_back({0, false, {0, 0, 0, 0}, 0, 6});
  scene.Tick(1.0f / 60.0f);
  EXPECT_EQ(Screen::width, 180);
  EXPECT_EQ(Screen::height, 320);

  // Directly, and through the scaled-down scene target.
  for (float scale : {0.5f, 1.0f}) {
    SCOPED_TRACE(scale);
    renderer.renderScale = scale;
    window.Render(renderer, &ui);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer.ReadPixels(px, w, h));
    ASSERT_EQ(w, 180);
    ASSERT_EQ(h, 320);
    const Rgb sky = At(px, w, h, 0.5f, 0.03f), ground = At(px, w, h, 0.5f, 0.95f), box = At(px, w, h, 0.5f, 0.5f);
    const Rgb corner = At(px, w, h, 0.03f, 0.98f);
    EXPECT_GT(sky.b, sky.r + 40) << sky.r << "," << sky.g << "," << sky.b;
    EXPECT_GT(ground.g, ground.r + 20) << ground.r << "," << ground.g << "," << ground.b;
    EXPECT_GT(ground.g, ground.b + 20);
    EXPECT_GT(box.r, box.g + 60) << box.r << "," << box.g << "," << box.b;
    EXPECT_GT(box.r, box.b + 60);
    EXPECT_GT(corner.r + corner.g + corner.b, 3 * 250);  // the UI quad
    EXPECT_LE(renderer.stats().drawCalls, 7);
  }

  // Screenshot to PNG, read back.
  const auto path = std::filesystem::temp_directory_path() / "quiver-render-test.png";
  ASSERT_TRUE(window.SaveScreenshot(path.string(), renderer));
  int pw = 0, ph = 0, n = 0;
  unsigned char* png = stbi_load(path.string().c_str(), &pw, &ph, &n, 4);
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(pw, 180);
  EXPECT_EQ(ph, 320);
  const size_t mid = (static_cast<size_t>(ph / 2) * static_cast<size_t>(pw) + static_cast<size_t>(pw / 2)) * 4;
  EXPECT_GT(png[mid], png[mid + 1] + 60);
  stbi_image_free(png);
  std::filesystem::remove(path);
}

// Frame after frame the picture is the same, and a pixel something left last frame is drawn
// again this frame: nothing the renderer leaves out (hidden sky) lets old pixels show through.
TEST_F(GlRenderTest, ConsecutiveFramesRedrawEveryPixel) {
  Scene scene;
  BuildScene(scene);
  UIDrawList ui;  // half-transparent black over the sky: it would darken frame by frame over stale pixels
  ui.vertices = {{{60, 280}, {0, 0}, 0x80000000u},
                 {{120, 280}, {1, 0}, 0x80000000u},
                 {{120, 310}, {1, 1}, 0x80000000u},
                 {{60, 310}, {0, 1}, 0x80000000u}};
  ui.indices = {0, 1, 2, 0, 2, 3};
  ui.commands.push_back({0, false, {0, 0, 0, 0}, 0, 6});
  Transform& box = scene.FindObject("Box")->transform();
  scene.Tick(1.0f / 60.0f);
  std::vector<uint8_t> first, px;
  int w = 0, h = 0;
  for (int frame = 0; frame < 5; ++frame) {
    SCOPED_TRACE(frame);
    // The box leaves the middle of the view for one frame and comes back.
    box.SetPosition({frame == 2 ? 40.0f : 0.0f, 1, 0});
    window.Render(renderer, &ui);
    ASSERT_TRUE(renderer.ReadPixels(px, w, h));
    window.Present();
    if (frame == 0) first = px;
    const Rgb middle = At(px, w, h, 0.5f, 0.5f);
    if (frame == 2) {
      EXPECT_LT(middle.r, middle.g) << "the box left the middle: ground or sky shows there";
      continue;
    }
    EXPECT_GT(middle.r, middle.g + 60) << "the box";
    size_t differing = 0;
    for (size_t i = 0; i < px.size(); ++i)
      if (std::abs(static_cast<int>(px[i]) - static_cast<int>(first[i])) > 2) ++differing;
    EXPECT_LE(differing, px.size() / 1000) << "pixels that differ from the first frame";
  }
}

// The sky cells the ground hides are left out, and the picture is the same to the pixel: with
// the small ground (its edges in view) and with a wide one reaching to the horizon.
TEST_F(GlRenderTest, HiddenSkyLeftOutChangesNoPixel) {
  for (bool wideGround : {false, true}) {
    SCOPED_TRACE(wideGround ? "wide ground" : "small ground");
    Scene scene;
    BuildScene(scene);
    if (wideGround) {
      auto* wide = scene.CreateObject("WideGround");
      wide->transform().SetPosition({0, -0.01f, 0});
      wide->AddComponent<MeshRenderer>(Mesh::CreatePlane(400, 400, 1, 1),
                                       Material::Create("Grass", {0.3f, 0.6f, 0.3f, 1}));
    }
    scene.Tick(1.0f / 60.0f);
    std::vector<uint8_t> whole, px;
    int w = 0, h = 0;
    renderer.savings.skipHiddenSky = false;
    window.Render(renderer, nullptr);
    ASSERT_TRUE(renderer.ReadPixels(whole, w, h));
    // Magenta wherever the second frame leaves a pixel undrawn.
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer.savings.skipHiddenSky = true;
    window.Render(renderer, nullptr);
    ASSERT_TRUE(renderer.ReadPixels(px, w, h));
    window.Present();
    const SkyCoverage& sky = renderer.batcher().sky();
    EXPECT_GT(sky.hiddenCount(), wideGround ? sky.columns() * sky.rows() / 4 : 4) << "the ground hides some of the sky";
    EXPECT_LT(sky.hiddenCount(), sky.columns() * sky.rows() * 3 / 4);
    EXPECT_TRUE(px == whole);
  }
}

// Back faces and triangles wholly outside the view are not sent, and the picture is the same to
// the pixel: boxes seen from every side, one mirrored (its faces wind the other way), one cut by
// the edge of the view, one through the near plane around the camera, a ground to the horizon.
TEST_F(GlRenderTest, UnseenTrianglesLeftOutChangesNoPixel) {
  Scene scene;
  BuildScene(scene);
  auto* wide = scene.CreateObject("WideGround");
  wide->transform().SetPosition({0, -0.01f, 0});
  wide->AddComponent<MeshRenderer>(Mesh::CreatePlane(400, 400, 20, 20),
                                   Material::Create("Grass", {0.3f, 0.6f, 0.3f, 1}));
  struct Placed {
    glm::vec3 position, euler, scale;
  };
  const Placed boxes[] = {
      {{-3, 1, 2}, {20, 40, 10}, {1, 1.5f, 1}},   // turned
      {{3, 0.5f, 1}, {0, 30, 0}, {-1.5f, 1, 1}},  // mirrored
      {{6.5f, 2, 3}, {0, 0, 0}, {2, 2, 2}},       // across the right edge of the view
      {{0, 3, -8}, {0, 15, 0}, {1, 1, 1}},        // around the camera: through the near plane
      {{0, 4, 6}, {45, 45, 0}, {1, 1, 1}},        // up in the air
  };
  for (const Placed& b : boxes) {
    auto* box = scene.CreateObject("Box");
    box->transform().SetPosition(b.position);
    box->transform().SetEulerAngles(b.euler);
    box->transform().SetLocalScale(b.scale);
    box->AddComponent<MeshRenderer>(&b == &boxes[4] ? Mesh::Sphere() : Mesh::Box(),
                                    Material::Create("Blue", {0.2f, 0.3f, 0.9f, 1}));
  }
  scene.Tick(1.0f / 60.0f);
  std::vector<uint8_t> whole, px;
  int w = 0, h = 0;
  renderer.savings.dropUnseenTriangles = false;
  window.Render(renderer, nullptr);
  const int allTriangles = renderer.stats().triangles;
  ASSERT_TRUE(renderer.ReadPixels(whole, w, h));
  glClearColor(1, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  renderer.savings.dropUnseenTriangles = true;
  window.Render(renderer, nullptr);
  const int seenTriangles = renderer.stats().triangles;
  ASSERT_TRUE(renderer.ReadPixels(px, w, h));
  window.Present();
  EXPECT_LT(seenTriangles, allTriangles * 2 / 3) << "back faces and the ground out of view are left out";
  EXPECT_GT(seenTriangles, 0);
  size_t differing = 0;
  for (size_t i = 0; i + 3 < px.size(); i += 4)
    if (px[i] != whole[i] || px[i + 1] != whole[i + 1] || px[i + 2] != whole[i + 2]) ++differing;
  EXPECT_EQ(differing, 0u);
}

TEST_F(GlRenderTest, FogAndNightSkyChangeTheFrame) {
  Scene scene;
  BuildScene(scene);
  auto night = Material::Create("NightSky");
  night->SetColor("_TopColor", {0.02f, 0.03f, 0.1f, 1});
  night->SetColor("_HorizonColor", {0.1f, 0.1f, 0.25f, 1});
  night->SetColor("_BottomColor", {0.05f, 0.05f, 0.1f, 1});
  RenderSettings::skybox = night;
  RenderSettings::fogColor = {0.1f, 0.1f, 0.25f, 1};
  RenderSettings::fogStartDistance = 0.0f;
  RenderSettings::fogEndDistance = 1.0f;  // everything fully fogged
  scene.Tick(1.0f / 60.0f);
  window.Render(renderer, nullptr);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(renderer.ReadPixels(px, w, h));
  const Rgb sky = At(px, w, h, 0.5f, 0.03f), box = At(px, w, h, 0.5f, 0.5f);
  EXPECT_LT(sky.r + sky.g + sky.b, 3 * 60);
  EXPECT_NEAR(box.r, 26, 3);  // the fog colour
  EXPECT_NEAR(box.b, 64, 3);
}

TEST_F(GlRenderTest, GameAreaIsLetterboxedAndPointerMapsIntoIt) {
  window.Close();
  WindowOptions o;
  o.width = 400;
  o.height = 400;
  o.imgui = false;
  ASSERT_TRUE(window.Open(o));
  const glm::ivec2 d = window.drawableSize();
  const glm::ivec4 vp = window.gameViewport();
  EXPECT_EQ(vp.w, d.y);
  EXPECT_NEAR(vp.z, d.y * 9 / 16, 1);
  EXPECT_EQ(vp.x, (d.x - vp.z) / 2);
  EXPECT_EQ(Screen::width, vp.z);
  EXPECT_EQ(Screen::height, vp.w);
  // The window's top-left point is the game area's top edge, left of it by the bar width.
  const glm::vec2 topLeft = window.WindowToGame({0, 0});
  EXPECT_NEAR(topLeft.x, -static_cast<float>(vp.x), 0.5f);
  EXPECT_NEAR(topLeft.y, static_cast<float>(vp.w), 0.5f);
  const glm::vec2 centre = window.WindowToGame({200, 200});
  EXPECT_NEAR(centre.x, static_cast<float>(vp.z) / 2, 1.0f);
  EXPECT_NEAR(centre.y, static_cast<float>(vp.w) / 2, 1.0f);
}

}  // namespace
