/*
 * Assembles screen parts in layers: Rect makes a child with a UIRect, then Panel, Icon, Label and
 * View each put one component on it, and Button, IconButton and MoneyPill combine those pieces.
 * Since they all start from Rect, RectOf finds a rectangle on whatever element they return. Panel,
 * Icon, Label and Button leave their own placing to the caller, while View, IconButton and
 * MoneyPill set a size or place themselves. Children are created back to front, so the order of
 * calls inside a builder matters.
 */
#include "content/ui/UiKit.h"

#include "engine/ui/UICanvasGroup.h"
#include "game/services/RewardedButtonRefs.h"

namespace content::ui {

engine::SceneObject* Rect(engine::SceneObject* parent, const std::string& name) {
  engine::SceneObject* o = parent->AddChild(name);
  o->AddComponent<engine::UIRect>();
  return o;
}

engine::UIView* View(engine::SceneObject* parent, const std::string& name) {
  engine::SceneObject* o = Rect(parent, name);
  RectOf(o)->SetStretch();
  auto* v = o->AddComponent<engine::UIView>();
  v->startHidden = true;
  return v;
}

// Leaves raycastTarget at the component's default; callers that want pure decoration switch it off
// themselves, as Button does for its lip and face.
engine::UIImage* Panel(engine::SceneObject* parent, const std::string& name, const glm::vec4& color,
                       engine::UIImageShape shape, float radius) {
  engine::SceneObject* o = Rect(parent, name);
  auto* img = o->AddComponent<engine::UIImage>();
  img->color = color;
  img->shape = shape;
  img->cornerRadius = radius;
  return img;
}

// Takes no taps, so an icon laid over a button doesn't block it. A caller that wants the icon
// itself to be tapped must set raycastTarget again.
engine::UIImage* Icon(engine::SceneObject* parent, const std::string& name, engine::IconKind kind,
                      const glm::vec4& tint) {
  engine::SceneObject* o = Rect(parent, name);
  auto* img = o->AddComponent<engine::UIImage>();
  img->image = engine::Icons::Get(kind);
  img->color = tint;
  img->preserveAspect = true;
  img->raycastTarget = false;
  return img;
}

engine::UIText* Label(engine::SceneObject* parent, const std::string& name, const std::string& text, float size,
                      engine::FontStyle font, const glm::vec4& color, engine::TextAlign align) {
  engine::SceneObject* o = Rect(parent, name);
  auto* t = o->AddComponent<engine::UIText>();
  t->text = text;
  t->fontSize = size;
  t->font = font;
  t->color = color;
  t->alignment = align;
  t->wrap = false;
  t->bestFit = true;
  return t;
}

engine::UIButton* Button(engine::SceneObject* parent, const std::string& name, const std::string& caption,
                         const glm::vec4& color, float fontSize) {
  engine::UIImage* bg = Panel(parent, name, color, engine::UIImageShape::RoundedRect, 48.0f);
  auto* b = bg->gameObject()->AddComponent<engine::UIButton>();
  // A darker lip under the face gives the button some depth.
  engine::UIImage* lip = Panel(bg->gameObject(), "Lip", glm::vec4(glm::vec3(color) * 0.72f, 1.0f),
                               engine::UIImageShape::RoundedRect, 48.0f);
  lip->raycastTarget = false;
  // Insets run left, bottom, right, top. The lip stops 14 short of the top and the face 14 short
  // of the bottom, so a 14-unit strip of lip shows below the face.
  RectOf(lip)->SetStretch({0, 0, 0, 14});
  engine::UIImage* face = Panel(bg->gameObject(), "Face", color, engine::UIImageShape::RoundedRect, 48.0f);
  face->raycastTarget = false;
  RectOf(face)->SetStretch({0, 14, 0, 0});
  bg->color = palette::kClear;  // the hit area; the lip and the face draw the button
  // The face, because the background is clear and a change to its look would not be seen as the
  // button's.
  b->targetGraphic = face;
  if (!caption.empty()) {
    engine::UIText* t = Label(bg->gameObject(), "Caption", caption, fontSize, engine::FontStyle::Display);
    t->shadow = true;
    // Bottom 20 and top 6 leave 6 units inside the face at both ends (20 - 14 and 6 - 0), which
    // centres the caption on the face and not on the whole button.
    RectOf(t)->SetStretch({24, 20, 24, 6});
  }
  return b;
}

engine::UIButton* IconButton(engine::SceneObject* parent, const std::string& name, engine::IconKind kind,
                             const glm::vec4& color, float diameter) {
  engine::UIImage* bg = Panel(parent, name, color, engine::UIImageShape::Circle);
  RectOf(bg)->SetSize({diameter, diameter});
  auto* b = bg->gameObject()->AddComponent<engine::UIButton>();
  engine::UIImage* icon = Icon(bg->gameObject(), "Icon", kind);
  // A fifth of the diameter on each side: 150 gives insets of 30 and an icon 90 across. The inset
  // is fixed here and doesn't follow a later change of the button's size.
  RectOf(icon)->SetStretch(glm::vec4(diameter * 0.2f));
  return b;
}

// Adds new components at each call, so call it once per button. The group's alpha dims the button
// together with its children.
RewardedButtonRefs* Rewarded(engine::UIButton* b) {
  auto* refs = b->gameObject()->AddComponent<RewardedButtonRefs>();
  refs->CanvasGroup = b->gameObject()->AddComponent<engine::UICanvasGroup>();
  refs->CanvasGroup->alpha = 0.4f;  // no ad is ready before the network has loaded one
  return refs;
}

MoneyPillParts MoneyPill(engine::SceneObject* parent, const std::string& name) {
  engine::UIImage* pill = Panel(parent, name, palette::kShade, engine::UIImageShape::RoundedRect, 50.0f);
  pill->raycastTarget = false;
  RectOf(pill)->SetAnchored({0.0f, 1.0f}, {380, 110}, {40, -60}, {0.0f, 1.0f});
  engine::UIImage* coin = Icon(pill->gameObject(), "Coin", engine::IconKind::Coin);
  RectOf(coin)->SetAnchored({0.0f, 0.5f}, {96, 96}, {8, 0}, {0.0f, 0.5f});
  engine::UIText* money = Label(pill->gameObject(), "MoneyText", "0", 64.0f, engine::FontStyle::Display,
                                palette::kWhite, engine::TextAlign::MiddleLeft);
  // The coin ends at 8 + 96 = 104, so starting at 120 leaves a gap of 16; the text gets 380 - 120
  // - 20 = 240 units of width.
  RectOf(money)->SetStretch({120, 8, 20, 8});
  return {coin, money};
}

}  // namespace content::ui
