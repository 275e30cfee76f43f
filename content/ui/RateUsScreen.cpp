/*
 * Builds the rate-us prompt as one hierarchy: a full-screen shade, a card on it and the controls
 * on the card. The controls end up in one RateUsViewRefs on the root, which the caller gets back;
 * no click handling is attached here. The loop index ties each star's place, its StarCount and its
 * registry path together.
 */
#include "content/ui/RateUsScreen.h"

#include <string>

#include "content/ui/UiKit.h"
#include "engine/ui/UiPathRegistry.h"
#include "game/services/RateUsBtnRefs.h"
#include "game/services/RateUsViewRefs.h"

namespace content::ui {

RateUsViewRefs* BuildRateUs(engine::SceneObject* canvas) {
  using engine::FontStyle;
  using engine::IconKind;
  engine::UIView* view = View(canvas, "RateUsView");
  engine::SceneObject* root = view->gameObject();
  // The shade takes every tap around the card, so nothing behind it is pressed by mistake.
  engine::UIImage* shade = Panel(root, "Shade", palette::kShade, engine::UIImageShape::Rect);
  RectOf(shade)->SetStretch();
  engine::UIImage* card = Panel(root, "Card", palette::kPanel, engine::UIImageShape::RoundedRect, 56.0f);
  RectOf(card)->SetAnchored({0.5f, 0.5f}, {960, 860});
  engine::SceneObject* c = card->gameObject();

  engine::UIText* title = Label(c, "Title", "ENJOYING QUIVER?", 92.0f, FontStyle::Display, palette::kGold);
  title->outline = true;
  title->outlineColor = palette::kInk;
  RectOf(title)->SetAnchored({0.5f, 1.0f}, {820, 150}, {0, -110}, {0.5f, 0.5f});
  engine::UIText* ask = Label(c, "Ask", "Tap a star to rate the game", 52.0f);
  RectOf(ask)->SetAnchored({0.5f, 1.0f}, {820, 90}, {0, -215}, {0.5f, 0.5f});

  // Created before the loop because each pass appends its star to BtnStars.
  auto* refs = root->AddComponent<RateUsViewRefs>();
  refs->View = view;
  engine::SceneObject* stars = Rect(c, "Stars");
  RectOf(stars)->SetAnchored({0.5f, 0.5f}, {900, 170}, {0, 20});
  for (int i = 0; i < 5; ++i) {
    // The button's own image is the empty star (its hit area); its first child the filled one.
    engine::UIImage* empty = Icon(stars, "Star" + std::to_string(i + 1), IconKind::Star, {0.36f, 0.40f, 0.50f, 1.0f});
    empty->raycastTarget = true;
    // Counted from the middle star: i = 0 gives -344, i = 2 gives 0 and i = 4 gives 344. With 160
    // wide stars that leaves 12 between neighbours and 848 in all, inside the 900 wide row.
    RectOf(empty)->SetAnchored({0.5f, 0.5f}, {160, 160}, {static_cast<float>((i - 2) * 172), 0});
    auto* button = empty->gameObject()->AddComponent<engine::UIButton>();
    engine::UIImage* filled = Icon(empty->gameObject(), "Filled", IconKind::Star, palette::kGold);
    RectOf(filled)->SetStretch();
    // No star is filled at the start, so the prompt opens without a rating.
    filled->gameObject()->SetActive(false);
    auto* star = empty->gameObject()->AddComponent<RateUsBtnRefs>();
    star->Btn = button;
    // One-based, while the list and the path are zero-based: the third star has StarCount 3 but is
    // BtnStars[2].
    star->StarCount = i + 1;
    refs->BtnStars.emplace_back(star);
    engine::UiPathRegistry::Register("rateUsView.BtnStars[" + std::to_string(i) + "]", empty->gameObject());
  }

  engine::UIButton* ok = Button(c, "BtnOk", "OK", palette::kGreen, 96.0f);
  RectOf(ok)->SetAnchored({0.5f, 0.0f}, {520, 190}, {0, 150}, {0.5f, 0.5f});
  engine::UIButton* close = IconButton(c, "BtnClose", IconKind::Cross, palette::kRed, 140.0f);
  // Centred 20 in from the card's corner, so the 140 wide cross sticks out 50 past both edges.
  RectOf(close)->SetAnchored({1.0f, 1.0f}, {140, 140}, {-20, -20}, {0.5f, 0.5f});
  refs->BtnOk = ok;
  refs->BtnClose = close;
  engine::UiPathRegistry::Register("rateUsView.BtnOk", ok->gameObject());
  engine::UiPathRegistry::Register("rateUsView.BtnClose", close->gameObject());
  return refs;
}

}  // namespace content::ui
