// Frame cost of the UI system on a busy screen: 3 canvases, 4 views, 40 buttons with captions,
// 60 images (fills, rounded panels, icons), 30 labels; layout, input with a tap every frame
// and the draw list. Reports heap allocations per steady frame (should be 0).
//   ./bench_ui
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/ui/Icons.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UIView.h"

#include "AllocCounter.h"

namespace {
using namespace engine;

// Names repeat between views and only the canvas name is unique, so a lookup by "Button3" alone
// would be ambiguous in this scene.
void Build(Scene& scene) {
  for (int c = 0; c < 3; ++c) {
    UICanvas* canvas = UICanvas::Create(scene, "Canvas" + std::to_string(c), c);
    // Canvas 0 gets two views and canvases 1 and 2 get one each, 2 + 1 + 1 = 4.
    for (int v = 0; v < (c == 0 ? 2 : 1); ++v) {
      SceneObject* viewObj = canvas->gameObject()->AddChild("View" + std::to_string(v));
      viewObj->AddComponent<UIRect>()->SetStretch();
      UIView* view = viewObj->AddComponent<UIView>();
      view->startHidden = false;
      for (int i = 0; i < 10; ++i) {
        SceneObject* b = viewObj->AddChild("Button" + std::to_string(i));
        // The vertical anchor climbs in steps of 0.08, from 0.1 for button 0 to 0.82 for button 9.
        b->AddComponent<UIRect>()->SetAnchored({0.5f, 0.1f + 0.08f * static_cast<float>(i)}, {500, 130});
        UIImage* img = b->AddComponent<UIImage>();
        img->shape = UIImageShape::RoundedRect;
        b->AddComponent<UIButton>()->onClick.Subscribe([] {});
        SceneObject* cap = b->AddChild("Caption");
        cap->AddComponent<UIRect>()->SetStretch();
        UIText* t = cap->AddComponent<UIText>();
        t->text = "BUTTON " + std::to_string(i);
        t->font = FontStyle::Display;
        t->shadow = true;
        SceneObject* icon = b->AddChild("Icon");
        icon->AddComponent<UIRect>()->SetAnchored({0, 0.5f}, {90, 90}, {60, 0});
        UIImage* ii = icon->AddComponent<UIImage>();
        ii->image = Icons::Get(IconKind::Coin);
        ii->raycastTarget = false;
        SceneObject* bar = b->AddChild("Bar");
        bar->AddComponent<UIRect>()->SetHorizontalStretch(0.0f, 12.0f);
        UIImage* bi = bar->AddComponent<UIImage>();
        // Even buttons take the radial fill and odd ones the horizontal, so both kinds are in
        // every view.
        bi->fillMethod = i % 2 ? UIFillMethod::Horizontal : UIFillMethod::Radial360;
        // Amounts run from 0.3 to 0.75, so no bar is ever empty or full.
        bi->SetFillAmount(0.3f + 0.05f * static_cast<float>(i));
      }
    }
  }
}

void BM_UiFrame(benchmark::State& state) {
  Screen::width = 720;
  Screen::height = 1280;
  Scene scene;
  Build(scene);
  // Warm-up with the same tap and time step as the measured loop, so that one-time allocations of
  // the first frames stay out of the count.
  for (int i = 0; i < 10; ++i) {
    Input::Tap({360, 300});
    scene.Tick(1.0f / 60.0f);
  }
  // Must be read after the warm-up and right before the loop, or setup allocations would be
  // charged to the frames.
  const size_t before = bench::Allocations();
  for (auto _ : state) {
    // 360 is half the 720 width, matching the buttons' 0.5 anchor.
    Input::Tap({360, 300});
    scene.Tick(1.0f / 60.0f);
    // Keeps the optimizer from treating the draw list as an unused result.
    benchmark::DoNotOptimize(scene.System<UISystem>().drawList().vertices.data());
  }
  state.counters["allocs_per_frame"] = bench::PerIteration(bench::Allocations() - before, state);
  // Size of the last frame's list, not a sum over iterations.
  state.counters["vertices"] = static_cast<double>(scene.System<UISystem>().drawList().vertices.size());
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
