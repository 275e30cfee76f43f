#include "engine/render/SkyCoverage.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"

namespace {
using namespace engine;

constexpr int kColumns = 6, kRows = 32;

class SkyCoverageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen::width = 720;
    Screen::height = 1280;
  }
  Camera* MakeCamera(glm::vec3 pos, glm::vec3 lookAt, float farPlane = 1000.0f, float roll = 0.0f) {
    auto* obj = scene.CreateObject("Camera");
    obj->transform().SetPosition(pos);
    obj->transform().LookAt(lookAt);
    obj->transform().Rotate({0, 0, roll});
    auto* cam = obj->AddComponent<Camera>();
    cam->farClipPlane = farPlane;
    return cam;
  }
  // The mesh's triangles in world space (as the batcher hands them over), scaled and moved.
  static std::vector<glm::vec3> World(const Mesh& mesh, glm::vec3 scale, glm::vec3 offset = glm::vec3(0.0f)) {
    std::vector<glm::vec3> out;
    for (const MeshVertex& v : mesh.vertices) out.push_back(v.position * scale + offset);
    return out;
  }
  static void Add(SkyCoverage& sky, const std::vector<glm::vec3>& p) {
    sky.AddTriangles(&p[0].x, p.size(), sizeof(glm::vec3));
  }
  Scene scene;
};

// Every hidden cell really is behind the surface: the view rays through its corners (a little
// outside them) hit the ground plane y = 0 inside its square, before the far plane.
void ExpectHiddenCellsBehindGround(const SkyCoverage& sky, const Camera& cam, float halfSize, float centreX) {
  for (int r = 0; r < sky.rows(); ++r)
    for (int c = 0; c < sky.columns(); ++c) {
      if (!sky.hidden(c, r)) continue;
      for (int corner = 0; corner < 4; ++corner) {
        const float vx = (static_cast<float>(c + (corner & 1)) + ((corner & 1) ? 0.01f : -0.01f)) / kColumns;
        const float vy = (static_cast<float>(r + (corner >> 1)) + ((corner >> 1) ? 0.01f : -0.01f)) / kRows;
        const Ray ray =
            cam.ScreenPointToRay({vx * static_cast<float>(Screen::width), vy * static_cast<float>(Screen::height)});
        ASSERT_LT(ray.direction.y, 0.0f) << "cell " << c << "," << r << " looks above the horizon";
        const float t = -ray.origin.y / ray.direction.y;
        const glm::vec3 hit = ray.GetPoint(t);
        EXPECT_LE(std::abs(hit.x - centreX), halfSize) << "cell " << c << "," << r;
        EXPECT_LE(std::abs(hit.z), halfSize) << "cell " << c << "," << r;
        EXPECT_LT(glm::dot(hit - ray.origin, cam.transform().forward()), cam.farClipPlane);
      }
    }
}

TEST_F(SkyCoverageTest, GroundHidesOnlyTheCellsWhollyBehindIt) {
  struct Case {
    const char* name;
    glm::vec3 eye, lookAt;
    float groundSize, farPlane;
    int minHidden, maxHidden;
    float groundX = 0.0f;  // the ground square's centre
    float roll = 0.0f;     // degrees, the camera turned about its view axis
  } cases[] = {
      // The game's view: standing on a wide ground, looking at the horizon a little downwards.
      {"level view", {0, 1.7f, 0}, {0, 1.2f, 10}, 400.0f, 300.0f, 90, 102},
      // Straight down at a wide plane: the quad's diagonal hides nothing less.
      {"looking down", {0, 10, 0}, {0, 0, 0.001f}, 400.0f, 300.0f, kColumns * kRows, kColumns * kRows},
      // The ground ends well before the horizon: the sky beyond it shows.
      {"small ground", {0, 1.7f, 0}, {0, 1.2f, 10}, 20.0f, 300.0f, 60, 78},
      // Rolled to either side: its far edge runs slanted across the screen.
      {"small ground, rolled left", {0, 1.7f, 0}, {0, 1.2f, 10}, 20.0f, 300.0f, 40, 78, 0.0f, 20.0f},
      {"small ground, rolled right", {0, 1.7f, 0}, {0, 1.2f, 10}, 20.0f, 300.0f, 40, 78, 0.0f, -20.0f},
      // The ground's side edge runs slanted across the screen: the cells it cuts stay open.
      {"edge across", {-1, 1.7f, 0}, {-1, 1.2f, 10}, 400.0f, 300.0f, 8, 16, 200.0f},
      {"edge across, mirrored", {1, 1.7f, 0}, {1, 1.2f, 10}, 400.0f, 300.0f, 8, 16, -200.0f},
      // The far plane cuts the ground short of the horizon.
      {"near far plane", {0, 1.7f, 0}, {0, 1.2f, 10}, 400.0f, 8.0f, 54, 72},
      // Seen from below: the ground is culled and hides nothing.
      {"from below", {0, -2, 0}, {0, -2.5f, 10}, 400.0f, 300.0f, 0, 0},
      // Looking up at the sky: nothing is hidden.
      {"looking up", {0, 1.7f, 0}, {0, 8, 10}, 400.0f, 300.0f, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Camera* cam = MakeCamera(k.eye, k.lookAt, k.farPlane, k.roll);
    SkyCoverage sky(kColumns, kRows);
    sky.Begin(cam->viewProjectionMatrix());
    Add(sky, World(*Mesh::CreatePlane(1, 1, 1, 1), glm::vec3(k.groundSize, 1, k.groundSize), {k.groundX, 0, 0}));
    sky.Finish();
    EXPECT_GE(sky.hiddenCount(), k.minHidden);
    EXPECT_LE(sky.hiddenCount(), k.maxHidden);
    ExpectHiddenCellsBehindGround(sky, *cam, k.groundSize * 0.5f, k.groundX);
    // The open cells, in order: exactly those not hidden.
    int open = 0;
    for (int i = 0; i < kColumns * kRows; ++i) {
      if (sky.hidden(i % kColumns, i / kColumns)) continue;
      ASSERT_LT(open, static_cast<int>(sky.openCells().size()));
      EXPECT_EQ(sky.openCells()[static_cast<size_t>(open++)], i);
    }
    EXPECT_EQ(sky.openCells().size(), static_cast<size_t>(open));
  }
}

TEST_F(SkyCoverageTest, OnlyWholeCellsBehindOneSurfaceCount) {
  Camera* cam = MakeCamera({0, 10, 0}, {0, 0, 0.001f});
  const float halfHeight = 10.0f * std::tan(glm::radians(cam->fieldOfView) * 0.5f);  // world units at y = 0
  const auto quad = World(*Mesh::CreatePlane(1, 1, 1, 1), glm::vec3(4 * halfHeight, 1, 4 * halfHeight));
  struct Case {
    const char* name;
    std::vector<glm::vec3> triangles;
    int minHidden, maxHidden;
  } cases[] = {
      {"one quad", quad, kColumns * kRows, kColumns * kRows},
      // The two halves apart: alone, neither covers the cells along the diagonal.
      {"two loose triangles",
       {quad[0], quad[1], quad[2], quad[3] + glm::vec3(0, 0.5f, 0), quad[4], quad[5]},
       kColumns * kRows - 40,
       kColumns * kRows - 16},
      // A strip across the middle of the screen: rows wholly inside it only.
      {"strip", World(*Mesh::CreatePlane(1, 1, 1, 1), glm::vec3(4 * halfHeight, 1, halfHeight)),
       kColumns * (kRows / 2 - 2), kColumns * kRows / 2},
      {"nothing", {}, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SkyCoverage sky(kColumns, kRows);
    sky.Begin(cam->viewProjectionMatrix());
    if (!k.triangles.empty()) Add(sky, k.triangles);
    sky.Finish();
    EXPECT_GE(sky.hiddenCount(), k.minHidden);
    EXPECT_LE(sky.hiddenCount(), k.maxHidden);
  }
}

}  // namespace
