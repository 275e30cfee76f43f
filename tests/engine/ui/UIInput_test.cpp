#include <gtest/gtest.h>

#include "UITestKit.h"
#include "engine/ui/UiPathRegistry.h"

using namespace engine;
using uitest::Recorder;
using uitest::UIFixture;

// The last drawn element is hit first; canvases by sort order; text is not a target.
TEST(UIInput, HitTestFollowsDrawOrder) {
  UIFixture f;
  UIImage* back = f.Image("back", f.root(), {400, 400});
  UIImage* front = f.Image("front", f.root(), {200, 200});
  SceneObject* label = f.Panel("label", front->gameObject(), {200, 200});
  label->AddComponent<UIText>()->text = "Hi";
  const glm::vec2 centre(540, 960), edge(540 + 150, 960);
  EXPECT_EQ(f.ui().HitTest(centre), front->gameObject());
  EXPECT_EQ(f.ui().HitTest(edge), back->gameObject());
  EXPECT_EQ(f.ui().HitTest({10, 10}), nullptr);

  front->raycastTarget = false;
  EXPECT_EQ(f.ui().HitTest(centre), back->gameObject());
  front->raycastTarget = true;

  // A second canvas drawn above (higher sort order) covers the first, whatever the order made.
  UICanvas* top = UICanvas::Create(f.scene, "Top", 5);
  UIImage* over = f.Image("over", top->gameObject(), {100, 100});
  EXPECT_EQ(f.ui().HitTest(centre), over->gameObject());
  top->sortOrder = -1;
  EXPECT_EQ(f.ui().HitTest(centre), front->gameObject());

  // Inactive objects and disabled graphics take no pointers.
  front->gameObject()->SetActive(false);
  EXPECT_EQ(f.ui().HitTest(centre), back->gameObject());
  back->SetEnabled(false);
  EXPECT_EQ(f.ui().HitTest(centre), over->gameObject());
}

TEST(UIInput, CanvasGroupsAndViewsBlockOrPassPointers) {
  UIFixture f;
  UIImage* back = f.Image("back", f.root(), {400, 400});
  SceneObject* panel = f.Panel("panel", f.root(), {400, 400});
  UIImage* cover = f.Image("cover", panel, {400, 400});
  UICanvasGroup* g = panel->AddComponent<UICanvasGroup>();
  const glm::vec2 c(540, 960);
  EXPECT_EQ(f.ui().HitTest(c), cover->gameObject());
  g->blocksRaycasts = false;
  EXPECT_EQ(f.ui().HitTest(c), back->gameObject());
  g->blocksRaycasts = true;
  g->alpha = 0.0f;  // transparent but still blocking, as a tap blocker panel must
  EXPECT_EQ(f.ui().HitTest(c), cover->gameObject());

  UIView* view = panel->AddComponent<UIView>();
  view->Hide(true);
  EXPECT_EQ(f.ui().HitTest(c), back->gameObject());
  view->Show(true);
  EXPECT_EQ(f.ui().HitTest(c), cover->gameObject());
}

// Down inside then up inside clicks; up elsewhere, or a button that cannot be used, does not.
TEST(UIInput, ClickSemantics) {
  struct Case {
    const char* name;
    glm::vec2 down, up;
    bool interactable, groupInteractable, enabled;
    int clicks;
  };
  const glm::vec2 in(540, 960), in2(560, 980), out(100, 100);
  const Case cases[] = {
      {"tap", in, in, true, true, true, 1},
      {"moved within", in, in2, true, true, true, 1},
      {"released outside", in, out, true, true, true, 0},
      {"pressed outside", out, in, true, true, true, 0},
      {"not interactable", in, in, false, true, true, 0},
      {"group not interactable", in, in, true, false, true, 0},
  };
  for (const Case& c : cases) {
    UIFixture f;
    SceneObject* holder = f.Panel("holder", f.root(), {1080, 1920});
    UICanvasGroup* g = holder->AddComponent<UICanvasGroup>();
    g->interactable = c.groupInteractable;
    UIButton* b = f.Button("button", holder, {300, 150});
    b->interactable = c.interactable;
    int clicks = 0;
    b->onClick.Subscribe([&] { ++clicks; });
    Input::Push({PointerAction::Down, c.down, 0});
    f.Tick();
    Input::Push({PointerAction::Up, c.up, 0});
    f.Tick();
    EXPECT_EQ(clicks, c.clicks) << c.name;
    EXPECT_FALSE(b->isPressed()) << c.name;
  }
}

// A press shrinks the button and tints its image; a disabled button shows the disabled tint.
TEST(UIInput, ButtonLook) {
  UIFixture f;
  UIButton* b = f.Button("button", f.root(), {300, 150});
  UIImage* img = b->gameObject()->GetComponent<UIImage>();
  Input::Push({PointerAction::Down, {540, 960}, 0});
  f.Tick();
  EXPECT_TRUE(b->isPressed());
  EXPECT_LT(b->transform().localScale().x, 1.0f);
  EXPECT_EQ(img->tint, b->pressedColor);
  Input::Push({PointerAction::Up, {540, 960}, 0});
  f.Tick();
  EXPECT_EQ(b->transform().localScale().x, 1.0f);
  EXPECT_EQ(img->tint, b->normalColor);
  b->interactable = false;
  f.Tick();
  EXPECT_EQ(img->tint, b->disabledColor);
}

// Events go to the nearest handler at or above the hit element, with the screen position.
TEST(UIInput, PointerEventsBubbleToTheNearestHandler) {
  UIFixture f;
  UIImage* area = f.Image("area", f.root(), {600, 600});
  Recorder* rec = area->gameObject()->AddComponent<Recorder>();
  UIImage* decoration = f.Image("decoration", area->gameObject(), {100, 100});  // no handler of its own
  (void)decoration;
  Input::Tap({540, 960});
  f.Tick();
  EXPECT_EQ(rec->log, "EDUC");
  EXPECT_EQ(rec->lastClick, glm::vec2(540, 960));
  Input::Push({PointerAction::Move, {10, 10}, 0});
  f.Tick();
  EXPECT_EQ(rec->log, "EDUCX");

  // A button between the hit element and the handler takes the press instead.
  UIFixture g;
  UIImage* shoot = g.Image("shoot", g.root(), {1080, 1920});
  Recorder* shootRec = shoot->gameObject()->AddComponent<Recorder>();
  UIButton* b = g.Button("b", shoot->gameObject(), {200, 200});
  int clicks = 0;
  b->onClick.Subscribe([&] { ++clicks; });
  Input::Tap({540, 960});
  Input::Tap({100, 100});
  g.Tick();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(shootRec->log.find('C'), shootRec->log.rfind('C'));  // exactly one click, the outer tap
  EXPECT_NE(shootRec->log.find('C'), std::string::npos);
}

// Clicking by element taps its centre through the normal path, or says why it cannot.
TEST(UIInput, ClickByElement) {
  UIFixture f;
  UIButton* b = f.Button("start", f.root(), {300, 150}, {0, -500});
  int clicks = 0;
  b->onClick.Subscribe([&] { ++clicks; });
  std::string err;
  EXPECT_TRUE(f.ui().Click(*b->gameObject(), &err)) << err;
  EXPECT_EQ(clicks, 0);  // delivered at the next frame's start
  f.Tick();
  EXPECT_EQ(clicks, 1);

  UiPathRegistry::Register("test.start", b->gameObject());
  EXPECT_TRUE(UiPathRegistry::Click("test.start", err)) << err;
  f.Tick();
  EXPECT_EQ(clicks, 2);

  b->interactable = false;
  EXPECT_FALSE(f.ui().Click(*b->gameObject(), &err));
  EXPECT_NE(err.find("not interactable"), std::string::npos) << err;
  b->interactable = true;

  UIImage* cover = f.Image("cover", f.root(), {1080, 1920});
  EXPECT_FALSE(f.ui().Click(*b->gameObject(), &err));
  EXPECT_NE(err.find("covered by 'cover'"), std::string::npos) << err;
  cover->gameObject()->SetActive(false);

  b->gameObject()->SetActive(false);
  EXPECT_FALSE(f.ui().Click(*b->gameObject(), &err));
  EXPECT_NE(err.find("inactive"), std::string::npos) << err;
  f.Tick();
  EXPECT_EQ(clicks, 2);
  UiPathRegistry::Clear();
}
