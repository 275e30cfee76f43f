#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "UITestKit.h"
#include "engine/core/Tween.h"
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

// A hit test lays the tree out again only when something the layout reads has changed, and then
// finds what a fresh layout finds; with nothing changed it lays out nothing.
TEST(UIInput, HitTestLaysOutOnlyAfterAChange) {
  struct Case {
    const char* what;
    std::function<void(UIFixture&, SceneObject* panel, UIImage* front)> change;
    glm::vec2 probe;
    const char* expected;  // name of the element hit there after the change, "" for none
  };
  const glm::vec2 centre(540, 960);
  const Case cases[] = {
      {"moved through its transform",
       [](UIFixture&, SceneObject*, UIImage* f) { f->transform().SetLocalPosition(glm::vec3(300, 0, 0)); },
       {840, 960},
       "front"},
      {"resized",
       [](UIFixture&, SceneObject*, UIImage* f) {
         f->gameObject()->GetComponent<UIRect>()->SetSizeDelta({700, 700});
       },
       {540 + 300, 960},
       "front"},
      {"anchored elsewhere",
       [](UIFixture&, SceneObject*, UIImage* f) {
         f->gameObject()->GetComponent<UIRect>()->SetAnchoredPosition({300, 0});
       },
       {840, 960},
       "front"},
      {"its parent moved",
       [](UIFixture&, SceneObject* p, UIImage*) { p->transform().SetLocalPosition(glm::vec3(0, 500, 0)); },
       {540, 1460},
       "front"},
      {"scaled to nothing", [](UIFixture&, SceneObject*, UIImage* f) { f->transform().SetLocalScale(glm::vec3(0.0f)); },
       centre, "back"},
      {"deactivated", [](UIFixture&, SceneObject*, UIImage* f) { f->gameObject()->SetActive(false); }, centre, "back"},
      {"its graphic disabled", [](UIFixture&, SceneObject*, UIImage* f) { f->SetEnabled(false); }, centre, "back"},
      {"its graphic destroyed", [](UIFixture& fx, SceneObject*, UIImage* f) { fx.scene.Destroy(f); }, centre, "back"},
      {"a child added over it",
       [](UIFixture& fx, SceneObject*, UIImage* f) {
         fx.Image("child", f->gameObject(), {50, 50});
       },
       centre, "child"},
      {"replaced by a new element",
       [](UIFixture& fx, SceneObject* p, UIImage* f) {
         fx.scene.DestroyImmediate(f->gameObject());
         fx.Image("new", p, {200, 200}, {300, 0});
       },
       {840, 960},
       "new"},
      {"moved under another parent",
       [](UIFixture& fx, SceneObject*, UIImage* f) {
         SceneObject* side = fx.Panel("side", fx.root(), {10, 10}, {-400, 0});
         f->gameObject()->SetParent(side, false);
       },
       {140, 960},
       "front"},
      {"its group stops raycasts",
       [](UIFixture&, SceneObject* p, UIImage*) { p->AddComponent<UICanvasGroup>()->blocksRaycasts = false; }, centre,
       "back"},
      {"the screen resized",
       [](UIFixture&, SceneObject*, UIImage*) {
         engine::Screen::width = 540;
         engine::Screen::height = 960;
       },
       {270, 480},
       "front"},
      {"moved by a tween over a frame",
       [](UIFixture& fx, SceneObject*, UIImage* f) {
         Tweens::LocalMove(f->transform(), glm::vec3(300, 0, 0), 0.01f);
         fx.Tick(2);
       },
       {840, 960},
       "front"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UIFixture f;
    f.ui().buildDrawList = false;  // as headless: frames lay nothing out on their own
    f.Image("back", f.root(), {400, 400});
    SceneObject* panel = f.Panel("panel", f.root(), {400, 400});
    UIImage* front = f.Image("front", panel, {200, 200});
    ASSERT_EQ(f.ui().HitTest(centre), front->gameObject());
    const int64_t before = f.ui().layoutCount();
    EXPECT_EQ(f.ui().HitTest(centre), front->gameObject());
    EXPECT_EQ(f.ui().HandlerAt(c.probe), nullptr);
    EXPECT_EQ(f.ui().layoutCount(), before) << "nothing changed: no layout";

    c.change(f, panel, front);
    SceneObject* hit = f.ui().HitTest(c.probe);
    EXPECT_GT(f.ui().layoutCount(), before);
    EXPECT_EQ(hit ? hit->name() : std::string(), c.expected);
    f.ui().Layout();
    EXPECT_EQ(f.ui().HitTest(c.probe), hit) << "a fresh layout finds the same";
  }
}
