#include "content/ui/PlayHints.h"

#include "content/ui/UiKit.h"
#include "engine/ui/UICanvasGroup.h"
#include "game/core/UIFeature.h"
#include "game/level/HintViewRefs.h"
#include "game/level/PlayViewRefs.h"

namespace content::ui {

void BuildPlayHints(PlayViewRefs& play, UIFeature& ui) {
  engine::SceneObject* root = play.gameObject();

  // Drawn over the play screen's buttons (a flash covers the whole screen).
  engine::UIImage* flash = Panel(root, "AttackFlash", {0.85f, 0.04f, 0.04f, 0.0f}, engine::UIImageShape::Rect);
  flash->raycastTarget = false;
  RectOf(flash)->SetStretch();
  flash->gameObject()->SetActive(false);
  ui.AttackFlash = flash;

  // Under the progress bar, clear of the camps in the middle of the view and of the arrow row.
  engine::UIImage* pill = Panel(root, "Hint", {0.05f, 0.07f, 0.12f, 0.72f}, engine::UIImageShape::RoundedRect, 50.0f);
  pill->raycastTarget = false;
  RectOf(pill)->SetAnchored({0.5f, 1.0f}, {1000, 110}, {0, -250}, {0.5f, 1.0f});
  engine::SceneObject* p = pill->gameObject();
  engine::UIText* text = Label(p, "HintText", "", 46.0f, engine::FontStyle::Body, palette::kWhite);
  text->wrap = false;
  text->bestFit = true;
  text->minFontSize = 30.0f;
  text->shadow = true;
  RectOf(text)->SetStretch({30, 8, 30, 8});
  auto* refs = p->AddComponent<HintViewRefs>();
  refs->Group = p->AddComponent<engine::UICanvasGroup>();
  refs->Group->blocksRaycasts = false;
  refs->hintTXT = text;
  p->SetActive(false);
  ui.hintView = refs;
}

}  // namespace content::ui
