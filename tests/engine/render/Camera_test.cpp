/*
 * Checks the camera's conversions between screen pixels and world points, its rays and matrix, and
 * which camera counts as the main one. The fixture sets a 720 x 1280 screen and holds a fresh
 * scene for each test. MakeCamera adds posed cameras to that scene, and several can stand side by
 * side because each conversion is called on a particular camera.
 */
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"

namespace {
using engine::Camera;

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Screen::width = 720;
    engine::Screen::height = 1280;
  }
  Camera* MakeCamera(glm::vec3 pos, glm::vec3 euler, float fov = 60.0f) {
    auto* obj = scene.CreateObject("Camera");
    obj->transform().SetPosition(pos);
    obj->transform().SetEulerAngles(euler);
    auto* cam = obj->AddComponent<Camera>();
    cam->fieldOfView = fov;
    return cam;
  }
  engine::Scene scene;
};

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(CameraTest, ScreenAndWorldPointsRoundTrip) {
  struct Case {
    glm::vec3 pos, euler;
  } cameras[] = {{{0, 0, 0}, {0, 0, 0}}, {{3, 5, -8}, {20, 35, 0}}, {{-2, 1, 4}, {-10, 200, 15}}};
  const glm::vec3 screens[] = {{360, 640, 10}, {0, 0, 1}, {720, 1280, 250}, {100, 1100, 0.5f}, {700, 20, 999}};
  for (const auto& c : cameras) {
    Camera* cam = MakeCamera(c.pos, c.euler);
    for (const glm::vec3& s : screens) {
      const glm::vec3 world = cam->ScreenToWorldPoint(s);
      // The allowed error grows with depth, to about 2 at depth 999, since float rounding grows
      // with the coordinates; below depth 1 it stays at 0.002.
      ExpectNear(cam->WorldToScreenPoint(world), s, 2e-3f * std::max(1.0f, s.z));
      // The depth is the distance along the camera's forward axis.
      EXPECT_NEAR(glm::dot(world - c.pos, cam->transform().forward()), s.z, 1e-3f * std::max(1.0f, s.z));
    }
  }
}

TEST_F(CameraTest, ProjectionFollowsTheLeftHandedConventions) {
  // 90 degrees vertical: at depth 10 the screen's top edge is 10 m up, the right edge 10 * aspect.
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0}, 90.0f);
  ExpectNear(cam->ScreenToWorldPoint({360, 640, 10}), {0, 0, 10});
  ExpectNear(cam->ScreenToWorldPoint({720, 1280, 10}), {10.0f * 720 / 1280, 10, 10});
  ExpectNear(cam->ScreenToWorldPoint({0, 0, 10}), {-10.0f * 720 / 1280, -10, 10});
  // A point behind the camera reports a negative depth.
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}).z, 0.0f);

  // Yaw 90: looking along +X; screen right is then -Z.
  Camera* turned = MakeCamera({1, 2, 3}, {0, 90, 0}, 90.0f);
  ExpectNear(turned->ScreenToWorldPoint({360, 640, 4}), {5, 2, 3});
  // Half the view's width at depth 4 is 4 * 720 / 1280 = 2.25, so the right edge lies at z = 3 -
  // 2.25 = 0.75, under the limit of 2.
  EXPECT_LT(turned->ScreenToWorldPoint({720, 640, 4}).z, 3.0f - 1.0f);
  const engine::Ray ray = turned->ScreenPointToRay({360, 640});
  ExpectNear(ray.direction, {1, 0, 0});
  // The origin lies on the near plane; its distance equals nearClipPlane only because this is the
  // centre pixel, as a slanted ray would start farther away.
  EXPECT_NEAR(glm::distance(ray.origin, glm::vec3(1, 2, 3)), turned->nearClipPlane, 1e-3f);

  // The projection matrix agrees with WorldToScreenPoint.
  const glm::vec3 world(0.7f, -1.3f, 6.0f);
  const glm::vec4 clip = cam->viewProjectionMatrix() * glm::vec4(world, 1.0f);
  const glm::vec3 s = cam->WorldToScreenPoint(world);
  EXPECT_NEAR((clip.x / clip.w * 0.5f + 0.5f) * 720.0f, s.x, 1e-2f);
  EXPECT_NEAR((clip.y / clip.w * 0.5f + 0.5f) * 1280.0f, s.y, 1e-2f);
}

TEST_F(CameraTest, MainIsTheEnabledCameraMarkedMain) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* preview = MakeCamera({0, 0, 0}, {0, 0, 0});
  preview->isMain = false;
  EXPECT_EQ(Camera::main(), preview);  // the only one
  Camera* game = MakeCamera({0, 0, 0}, {0, 0, 0});
  // The newer camera keeps the default isMain and wins over the unmarked one, which served as a
  // fallback.
  EXPECT_EQ(Camera::main(), game);
  game->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), preview);
  // The game camera still exists but its object is inactive, so with the preview gone no camera
  // qualifies.
  scene.DestroyImmediate(preview->gameObject());
  EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
