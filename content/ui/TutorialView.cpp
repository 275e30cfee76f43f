/*
 * Builds the tutorial overlay under the play screen and hands its parts to TutorialFeature through
 * that object's fields and arrays. One pass makes the instruction text, then a hint on each arrow
 * button found, then the aim marks read from the TutorialAims settings. Text, hints and marks are
 * created inactive, so none shows until it is activated. PlayViewRefs must already hold its
 * SelectButtons when the build runs, because the hints are hung on those buttons here.
 */
#include "content/ui/TutorialView.h"

#include <memory>
#include <string>
#include <vector>

#include "content/ui/AimAnchor.h"
#include "content/ui/TutorialAimsSettings.h"
#include "content/ui/UiKit.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/ui/UiPathRegistry.h"
#include "game/core/SpriteTapCatcher.h"
#include "game/core/TutorialFeature.h"
#include "game/level/PlayViewRefs.h"
#include "game/weapon/ArrowSelectButtonRefs.h"

namespace content::ui {
namespace {

// Canvas units.
constexpr float kAimSize = 150.0f;  // a fingertip and some
constexpr float kHintSize = 96.0f;
static_assert(kAimSize >= kMinTouch);

const glm::vec4 kAimColor{1.0f, 0.30f, 0.22f, 1.0f};

// A downward pointer just above the button; only the steps show it.
engine::SceneObject* MakeHint(engine::SceneObject* button) {
  engine::UIImage* hint = Icon(button, "TutorHint", engine::IconKind::Play, palette::kGold);
  // Centred 70 units above the button's top edge: at 96 units high it spans 22 to 118 above that
  // edge, clear of the button's face.
  RectOf(hint)->SetAnchored({0.5f, 1.0f}, {kHintSize, kHintSize}, {0.0f, 70.0f}, {0.5f, 0.5f});
  // The play triangle points right; a quarter turn clockwise aims it down at the button.
  hint->transform().SetLocalEulerAngles({0.0f, 0.0f, -90.0f});
  hint->gameObject()->SetActive(false);
  return hint->gameObject();
}

// Ring, tap catcher, world point and refs share one object, with the dot as a child, so switching
// that object off hides and disables the whole mark.
AimRefs* MakeAim(engine::SceneObject* parent, const std::string& name, const glm::vec3& point) {
  engine::UIImage* ring = Icon(parent, name, engine::IconKind::GlowRing, kAimColor);
  ring->raycastTarget = true;  // the whole mark takes the tap
  // Anchor in the parent's lower left corner, pivot in the middle: the anchored position is the
  // mark's centre measured from that corner.
  RectOf(ring)->SetAnchored({0.0f, 0.0f}, {kAimSize, kAimSize}, {0.0f, 0.0f}, {0.5f, 0.5f});
  engine::UIImage* dot = Icon(ring->gameObject(), "Dot", engine::IconKind::Circle, kAimColor);
  RectOf(dot)->SetCentered({30.0f, 30.0f});
  engine::SceneObject* o = ring->gameObject();
  auto* catcher = o->AddComponent<SpriteTapCatcher>();
  o->AddComponent<AimAnchor>()->point = point;
  auto* aim = o->AddComponent<AimRefs>();
  aim->aimIMG = ring;
  aim->spriteTapCatcher = catcher;
  o->SetActive(false);
  return aim;
}

}  // namespace

void BuildTutorialView(TutorialFeature& tutorial, PlayViewRefs& playView) {
  // Drawn over the play screen's own parts, and only while the play screen is.
  engine::UIView* view = View(playView.gameObject(), "TutorView");
  view->hiddenScale = 1.0f;
  tutorial.TutorView = view;
  engine::SceneObject* root = view->gameObject();

  engine::UIText* choose = Label(root, "ChooseText", "", 84.0f, engine::FontStyle::Display, palette::kGold);
  choose->outline = true;
  choose->outlineWidth = 5.0f;
  RectOf(choose)->SetAnchored({0.5f, 0.0f}, {1000.0f, 130.0f}, {0.0f, 380.0f}, {0.5f, 0.0f});
  choose->gameObject()->SetActive(false);
  tutorial.chooseText = choose;

  // Paired with playView.SelectButtons by index: entry 1, fireArrowClick, gets the hint made on
  // button 1. Reordering one side alone puts hints on the wrong arrows. Surplus entries on either
  // side are skipped, and an empty button reference leaves its hint unset.
  engine::Ref<engine::SceneObject>* hints[] = {
      &tutorial.defaultArrowClick, &tutorial.fireArrowClick,  &tutorial.iceArrowClick,     &tutorial.electroArrowClick,
      &tutorial.tornadoArrowClick, &tutorial.magicArrowClick, &tutorial.universeArrowClick};
  for (size_t i = 0; i < std::size(hints) && i < playView.SelectButtons.size(); ++i)
    if (ArrowSelectButtonRefs* b = playView.SelectButtons[i].get()) *hints[i] = MakeHint(b->gameObject());

  std::shared_ptr<TutorialAimsSettings> layout = engine::Assets::LoadSettings<TutorialAimsSettings>("TutorialAims");
  if (!layout) engine::Log::Error("UI: TutorialAims did not load; the tutorial steps have no aim marks");
  engine::SceneObject* aims = Rect(root, "Aims");
  RectOf(aims)->SetStretch();
  static const char* kNames[] = {"firstAims", "secondAims", "thirdAims",   "fourthAims",
                                 "fifthAims", "sixthAims",  "seventhAims", "eighthAims"};
  std::vector<engine::Ref<AimRefs>>* arrays[] = {&tutorial.firstAims,   &tutorial.secondAims, &tutorial.thirdAims,
                                                 &tutorial.fourthAims,  &tutorial.fifthAims,  &tutorial.sixthAims,
                                                 &tutorial.seventhAims, &tutorial.eighthAims};
  // A failed load skips the loop and leaves the arrays as they were. Steps past the eighth in the
  // settings are ignored, and steps the settings lack get no marks.
  for (size_t step = 0; layout && step < std::size(arrays) && step < layout->steps.size(); ++step) {
    const std::vector<TutorialAimPoint>& points = layout->steps[step].aims;
    for (size_t k = 0; k < points.size(); ++k) {
      // For step 1, k 0 this gives "secondAims[0]", registered below as
      // "TutorialFeature.secondAims[0]".
      const std::string name = std::string(kNames[step]) + "[" + std::to_string(k) + "]";
      AimRefs* aim = MakeAim(aims, name, points[k].point);
      arrays[step]->emplace_back(aim);
      engine::UiPathRegistry::Register("TutorialFeature." + name, aim->gameObject());
    }
  }
}

}  // namespace content::ui
