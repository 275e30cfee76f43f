#include <gtest/gtest.h>

#include "UITestKit.h"

using namespace engine;
using uitest::UIFixture;

namespace {

void ExpectNear(glm::vec2 a, glm::vec2 b, float tol = 0.01f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
}

}  // namespace

// The canvas keeps the whole 1080 x 1920 area on screen whatever the screen's shape.
TEST(UILayout, CanvasScalesToKeepTheReferenceArea) {
  struct Case {
    int w, h;
    float scale;
    glm::vec2 canvas;
  } cases[] = {
      {1080, 1920, 1.0f, {1080, 1920}},
      {720, 1280, 2.0f / 3.0f, {1080, 1920}},
      {1080, 2400, 1.0f, {1080, 2400}},         // taller phone: width matched, more height
      {1920, 1080, 0.5625f, {3413.33f, 1920}},  // landscape: height matched
  };
  for (const Case& c : cases) {
    UIFixture f(c.w, c.h);
    f.ui().Layout();
    EXPECT_NEAR(f.canvas->scaleFactor(), c.scale, 1e-4f) << c.w << "x" << c.h;
    UIRect* r = f.root()->GetComponent<UIRect>();
    ExpectNear(r->size(), c.canvas, 0.05f);
    glm::vec3 corners[4];
    r->GetWorldCorners(corners);
    ExpectNear(glm::vec2(corners[0]), {0, 0}, 0.05f);
    ExpectNear(glm::vec2(corners[2]), {static_cast<float>(c.w), static_cast<float>(c.h)}, 0.05f);
  }
}

// Anchors, pivot and offsets place rectangles; corners come bottom-left, top-left, top-right,
// bottom-right, in screen pixels.
TEST(UILayout, AnchorsPivotAndOffsetsOnScaledScreens) {
  for (auto [w, h] : {std::pair{1080, 1920}, std::pair{540, 960}, std::pair{1080, 2400}}) {
    UIFixture f(w, h);
    const float s = f.canvas->scaleFactor();
    const float W = static_cast<float>(w), H = static_cast<float>(h);
    // Top-right corner button, 200 x 100, pivot top-right, 20 units in from the corner.
    SceneObject* corner = f.root()->AddChild("corner");
    corner->AddComponent<UIRect>()->SetAnchored({1, 1}, {200, 100}, {-20, -20});
    // Full-width bar 100 units tall along the bottom with 10-unit side insets.
    SceneObject* bar = f.root()->AddChild("bar");
    bar->AddComponent<UIRect>()->SetHorizontalStretch(0.0f, 100.0f, 0.0f, 10.0f, 10.0f);
    // A child stretched inside the bar with 5 units of inset.
    SceneObject* fill = bar->AddChild("fill");
    fill->AddComponent<UIRect>()->SetStretch({5, 5, 5, 5});
    f.ui().Layout();

    glm::vec3 c[4];
    corner->GetComponent<UIRect>()->GetWorldCorners(c);
    ExpectNear(glm::vec2(c[0]), {W - 220 * s, H - 120 * s}, 0.05f);
    ExpectNear(glm::vec2(c[1]), {W - 220 * s, H - 20 * s}, 0.05f);
    ExpectNear(glm::vec2(c[2]), {W - 20 * s, H - 20 * s}, 0.05f);
    ExpectNear(glm::vec2(c[3]), {W - 20 * s, H - 120 * s}, 0.05f);

    fill->GetComponent<UIRect>()->GetWorldCorners(c);
    ExpectNear(glm::vec2(c[0]), {15 * s, 5 * s}, 0.05f);
    ExpectNear(glm::vec2(c[2]), {W - 15 * s, 95 * s}, 0.05f);
    EXPECT_TRUE(fill->GetComponent<UIRect>()->Contains({W * 0.5f, 50 * s}));
    EXPECT_FALSE(fill->GetComponent<UIRect>()->Contains({W * 0.5f, 97 * s}));
  }
}

// Game code moves UI objects through their Transform (tweens, "place at the aim"): the move sticks
// and becomes the anchored position; scale applies around the pivot.
TEST(UILayout, TransformMovesAreAdoptedAndScaleIsAroundThePivot) {
  UIFixture f(540, 960);  // scale 0.5
  SceneObject* a = f.Panel("a", f.root(), {100, 100});
  UIRect* r = a->GetComponent<UIRect>();
  f.ui().Layout();
  a->transform().SetPosition(a->transform().position() + glm::vec3(50, 25, 0));  // screen pixels
  f.ui().Layout();
  ExpectNear(r->anchoredPosition(), {100, 50});
  ExpectNear(f.Centre(a), {270 + 50, 480 + 25});

  a->transform().SetLocalScale(glm::vec3(0.5f));
  f.ui().Layout();
  glm::vec3 c[4];
  r->GetWorldCorners(c);
  EXPECT_NEAR(c[2].x - c[0].x, 25.0f, 0.01f);  // 100 units x 0.5 scale x 0.5 canvas
  ExpectNear(f.Centre(a), {320, 505});

  // A hidden-by-scale element (coins rest at scale 0) has no area.
  a->transform().SetLocalScale(glm::vec3(0.0f));
  EXPECT_FALSE(r->Contains(f.Centre(a) + glm::vec2(1, 1)));
}
