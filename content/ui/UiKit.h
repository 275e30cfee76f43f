#pragma once
// Small builders for the game's screens: panels, labels, buttons and views on the UI toolkit,
// in canvas units (1080 x 1920 portrait reference). The palette keeps the screens consistent.
#include <string>

#include <glm/glm.hpp>

#include "engine/core/SceneObject.h"
#include "engine/ui/Fonts.h"
#include "engine/ui/Icons.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UIView.h"

class RewardedButtonRefs;

namespace content::ui {

// Colours, straight RGBA.
namespace palette {
inline constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr glm::vec4 kInk{0.13f, 0.15f, 0.22f, 1.0f};
inline constexpr glm::vec4 kShade{0.05f, 0.07f, 0.12f, 0.55f};
inline constexpr glm::vec4 kPanel{0.12f, 0.16f, 0.26f, 0.92f};
inline constexpr glm::vec4 kGreen{0.30f, 0.78f, 0.35f, 1.0f};
inline constexpr glm::vec4 kOrange{1.0f, 0.60f, 0.16f, 1.0f};
inline constexpr glm::vec4 kRed{0.90f, 0.26f, 0.24f, 1.0f};
inline constexpr glm::vec4 kBlue{0.22f, 0.55f, 0.95f, 1.0f};
inline constexpr glm::vec4 kGold{1.0f, 0.82f, 0.20f, 1.0f};
inline constexpr glm::vec4 kGrey{0.55f, 0.58f, 0.64f, 1.0f};
inline constexpr glm::vec4 kClear{0.0f, 0.0f, 0.0f, 0.0f};
}  // namespace palette

// Smallest touch target, canvas units (a fingertip on a phone).
inline constexpr float kMinTouch = 132.0f;

engine::SceneObject* Rect(engine::SceneObject* parent, const std::string& name);
// A view filling its parent; starts hidden.
engine::UIView* View(engine::SceneObject* parent, const std::string& name);
engine::UIImage* Panel(engine::SceneObject* parent, const std::string& name, const glm::vec4& color,
                       engine::UIImageShape shape = engine::UIImageShape::RoundedRect, float radius = 36.0f);
engine::UIImage* Icon(engine::SceneObject* parent, const std::string& name, engine::IconKind kind,
                      const glm::vec4& tint = palette::kWhite);
engine::UIText* Label(engine::SceneObject* parent, const std::string& name, const std::string& text, float size,
                      engine::FontStyle font = engine::FontStyle::Body, const glm::vec4& color = palette::kWhite,
                      engine::TextAlign align = engine::TextAlign::MiddleCenter);
// A rounded, coloured button with a centred caption (the caption may be empty).
engine::UIButton* Button(engine::SceneObject* parent, const std::string& name, const std::string& caption,
                         const glm::vec4& color, float fontSize = 72.0f);
// A round button with an icon.
engine::UIButton* IconButton(engine::SceneObject* parent, const std::string& name, engine::IconKind kind,
                             const glm::vec4& color, float diameter = 150.0f);

// Marks a button as one that plays a rewarded ad: dimmed until the network has an ad ready.
RewardedButtonRefs* Rewarded(engine::UIButton* b);
// The balance pill, top left: a coin and the money text.
struct MoneyPillParts {
  engine::UIImage* coin;
  engine::UIText* money;
};
MoneyPillParts MoneyPill(engine::SceneObject* parent, const std::string& name);

inline engine::UIRect* RectOf(engine::Component* c) {
  return c->gameObject()->GetComponent<engine::UIRect>();
}
inline engine::UIRect* RectOf(engine::SceneObject* o) {
  return o->GetComponent<engine::UIRect>();
}

}  // namespace content::ui
