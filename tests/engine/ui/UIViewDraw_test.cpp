#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "UITestKit.h"
#include "engine/core/Time.h"
#include "engine/render/Image.h"
#include "engine/ui/Icons.h"
#include "engine/ui/UIDrawList.h"

using namespace engine;
using uitest::UIFixture;

// Show and hide run their animations in real time; the state is readable headless.
TEST(UIView, ShowAndHideReachTheirStatesAfterTheAnimation) {
  UIFixture f;
  SceneObject* panel = f.Panel("panel", f.root(), {600, 600});
  UIView* view = panel->AddComponent<UIView>();  // starts hidden
  f.Image("bg", panel, {600, 600});
  int shown = 0, hidden = 0;
  view->OnShown.Subscribe([&] { ++shown; });
  view->OnHidden.Subscribe([&] { ++hidden; });
  EXPECT_EQ(view->state(), UIView::State::Hidden);

  Time::timeScale = 0.0f;  // menus animate in real time, even with the game paused
  view->Show();
  EXPECT_TRUE(view->IsShown());
  EXPECT_EQ(view->state(), UIView::State::Showing);
  f.Tick(3, 0.05f);
  EXPECT_EQ(view->state(), UIView::State::Showing);
  f.Tick(10, 0.05f);
  EXPECT_EQ(view->state(), UIView::State::Shown);
  EXPECT_EQ(shown, 1);
  EXPECT_NEAR(panel->transform().localScale().x, 1.0f, 1e-5f);

  view->Hide();
  EXPECT_FALSE(view->IsShown());
  EXPECT_EQ(f.ui().HitTest({540, 960}), nullptr);  // no pointers once hiding starts
  f.Tick(10, 0.05f);
  EXPECT_EQ(view->state(), UIView::State::Hidden);
  EXPECT_EQ(hidden, 1);
  EXPECT_TRUE(panel->activeSelf());  // components on the view keep running

  view->deactivateWhenHidden = true;
  view->Show(true);
  view->Hide(true);
  EXPECT_FALSE(panel->activeSelf());
  view->Show(true);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(view->state(), UIView::State::Shown);
  Time::timeScale = 1.0f;
}

// Visible graphics make triangles, back to front; hidden, faded-out and emptied ones none.
TEST(UIDraw, DrawListFollowsVisibility) {
  UIFixture f(540, 960);
  UIImage* a = f.Image("a", f.root(), {200, 100});
  a->color = glm::vec4(1, 0, 0, 1);
  f.Tick();
  const UIDrawList& dl = f.ui().drawList();
  ASSERT_EQ(dl.vertices.size(), 4u);
  ASSERT_EQ(dl.indices.size(), 6u);
  EXPECT_EQ(dl.vertices[0].color, 0xFF0000FFu);
  // 200 x 100 units at scale 0.5, centred.
  EXPECT_NEAR(dl.vertices[0].position.x, 270 - 50, 0.01f);
  EXPECT_NEAR(dl.vertices[0].position.y, 480 - 25, 0.01f);

  struct Case {
    const char* name;
    std::function<void()> hide, restore;
  } cases[] = {
      {"inactive", [&] { a->gameObject()->SetActive(false); }, [&] { a->gameObject()->SetActive(true); }},
      {"disabled", [&] { a->SetEnabled(false); }, [&] { a->SetEnabled(true); }},
      {"alpha 0", [&] { a->SetAlpha(0.0f); }, [&] { a->SetAlpha(1.0f); }},
      {"fill 0",
       [&] {
         a->fillMethod = UIFillMethod::Horizontal;
         a->SetFillAmount(0.0f);
       },
       [&] {
         a->fillMethod = UIFillMethod::None;
         a->SetFillAmount(1.0f);
       }},
      {"zero scale", [&] { a->transform().SetLocalScale(glm::vec3(0.0f)); },
       [&] { a->transform().SetLocalScale(glm::vec3(1.0f)); }},
  };
  for (const Case& c : cases) {
    c.hide();
    f.Tick();
    EXPECT_TRUE(f.ui().drawList().indices.empty()) << c.name;
    c.restore();
    f.Tick();
    EXPECT_EQ(f.ui().drawList().indices.size(), 6u) << c.name;
  }

  // A group's alpha multiplies into the vertex colour; a hidden view draws nothing below it.
  UICanvasGroup* g = a->gameObject()->AddComponent<UICanvasGroup>();
  g->alpha = 0.5f;
  f.Tick();
  EXPECT_EQ(f.ui().drawList().vertices[0].color >> 24, 128u);
  UIView* v = a->gameObject()->AddComponent<UIView>();
  v->Hide(true);
  f.Tick();
  EXPECT_TRUE(f.ui().drawList().vertices.empty());
}

// Fill amount crops the geometry; radial fill makes a pie; shapes use the generated images.
TEST(UIDraw, FillAndShapes) {
  UIFixture f;
  UIImage* bar = f.Image("bar", f.root(), {400, 100});
  bar->fillMethod = UIFillMethod::Horizontal;
  bar->SetFillAmount(0.25f);
  f.Tick();
  const auto& v = f.ui().drawList().vertices;
  ASSERT_EQ(v.size(), 4u);
  float maxX = 0;
  for (auto& x : v) maxX = std::max(maxX, x.position.x);
  EXPECT_NEAR(maxX, 540 - 200 + 100, 0.01f);

  bar->fillOrigin = 1;  // from the right
  f.Tick();
  float minX = 1e9f;
  for (auto& x : f.ui().drawList().vertices) minX = std::min(minX, x.position.x);
  EXPECT_NEAR(minX, 540 + 200 - 100, 0.01f);

  bar->fillMethod = UIFillMethod::Radial360;
  bar->fillOrigin = 0;  // bottom
  bar->SetFillAmount(0.5f);
  f.Tick();
  EXPECT_GT(f.ui().drawList().indices.size(), 6u);
  for (auto& x : f.ui().drawList().vertices) EXPECT_LE(x.position.x, 540.01f);  // clockwise from the bottom: left half

  bar->fillMethod = UIFillMethod::None;
  bar->shape = UIImageShape::RoundedRect;
  f.Tick();
  EXPECT_EQ(f.ui().drawList().commands.at(0).image, Icons::Get(IconKind::RoundedRect));
  EXPECT_EQ(f.ui().drawList().indices.size(), 9u * 6u);  // nine slices
}

// Every icon is generated with some coverage and some transparency, once.
TEST(UIIcons, EveryKindIsDrawn) {
  for (int i = 0; i < static_cast<int>(IconKind::Count); ++i) {
    const IconKind k = static_cast<IconKind>(i);
    const uint32_t id = Icons::Get(k);
    ASSERT_NE(id, 0u) << Icons::Name(k);
    EXPECT_EQ(Icons::Get(k), id);
    Image* img = ImageRegistry::Get(id);
    ASSERT_NE(img, nullptr);
    const std::vector<uint8_t>& px = img->Pixels();
    ASSERT_EQ(px.size(), static_cast<size_t>(img->width * img->height * 4)) << Icons::Name(k);
    int opaque = 0, clear = 0;
    for (size_t p = 3; p < px.size(); p += 4) {
      if (px[p] > 200) ++opaque;
      if (px[p] == 0) ++clear;
    }
    EXPECT_GT(opaque, img->width) << Icons::Name(k);
    if (k != IconKind::RoundedRect) {
      EXPECT_GT(clear, img->width) << Icons::Name(k);
    }
  }
}

// An opaque, untextured rectangle over the whole screen hides everything drawn before it; a
// see-through, shrunk, clipped-by-shape or textured one hides nothing.
TEST(UIDraw, OpaqueCoverIsTheLastFullScreenOpaqueRectangle) {
  UIFixture f(540, 960);
  const glm::vec2 screen(540, 960);
  f.Image("under", f.root(), {300, 300})->color = glm::vec4(0, 1, 0, 1);
  UIImage* backdrop = f.Image("backdrop", f.root(), {100, 100});
  backdrop->gameObject()->GetComponent<UIRect>()->SetStretch();
  backdrop->color = glm::vec4(0.3f, 0.6f, 0.9f, 1.0f);
  UIImage* bar = f.Image("bar", f.root(), {400, 60});
  bar->color = glm::vec4(1, 1, 0, 1);
  f.Tick();
  const UIDrawList& dl = f.ui().drawList();
  ASSERT_EQ(dl.indices.size(), 18u);  // three quads, one batch
  std::optional<UIOpaqueCover> cover = dl.LastOpaqueCover(screen);
  ASSERT_TRUE(cover);
  EXPECT_EQ(cover->command, 0u);
  EXPECT_EQ(cover->firstIndex, 6u);                             // the backdrop: the bar above it still draws
  EXPECT_FALSE(dl.LastOpaqueCover(screen + glm::vec2(0, 10)));  // a taller screen shows past it

  struct Case {
    const char* name;
    std::function<void()> change, restore;
  } cases[] = {
      {"see-through", [&] { backdrop->color.a = 0.99f; }, [&] { backdrop->color.a = 1.0f; }},
      {"shrinking", [&] { backdrop->transform().SetLocalScale(glm::vec3(0.98f)); },
       [&] { backdrop->transform().SetLocalScale(glm::vec3(1.0f)); }},
      {"rounded", [&] { backdrop->shape = UIImageShape::RoundedRect; }, [&] { backdrop->shape = UIImageShape::Rect; }},
      {"fading view", [&] { backdrop->gameObject()->AddComponent<UICanvasGroup>()->alpha = 0.5f; },
       [&] { backdrop->gameObject()->GetComponent<UICanvasGroup>()->alpha = 1.0f; }},
  };
  for (const Case& c : cases) {
    c.change();
    f.Tick();
    EXPECT_FALSE(f.ui().drawList().LastOpaqueCover(screen)) << c.name;
    c.restore();
    f.Tick();
    EXPECT_TRUE(f.ui().drawList().LastOpaqueCover(screen)) << c.name;
  }
}
