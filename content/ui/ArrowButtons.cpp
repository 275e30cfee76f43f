/*
 * Fills the play screen's arrow row from the templates named in ArrowSettings. Each key is
 * resolved to its ArrowRefs, keys that fail are dropped, and MakeButton turns the rest into
 * buttons that the caller places. One running index, regular kinds first and reward kinds after,
 * names the objects and matches their place in SelectButtons and in the registered paths.
 */
#include "content/ui/ArrowButtons.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "content/ui/UiKit.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/ui/UiPathRegistry.h"
#include "game/level/PlayViewRefs.h"
#include "game/weapon/ArrowRefs.h"
#include "game/weapon/ArrowSelectButtonRefs.h"
#include "game/weapon/ArrowSettings.h"

namespace content::ui {
namespace {

// Canvas units. Seven regular buttons fit the 1020-wide row with a little gap between them.
constexpr float kButtonSize = 136.0f;
// Larger than a button by 48, so 24 units of glow show on each side of it.
constexpr float kGlowSize = 184.0f;
constexpr float kBadgeSize = 56.0f;
static_assert(kButtonSize >= kMinTouch);

// Points into the template itself, not a copy in the scene. Returns null for a missing template or
// one without ArrowRefs, and the callers skip it.
ArrowRefs* ArrowOf(const std::string& key) {
  engine::SceneObject* t = engine::Assets::GetTemplate(key);
  ArrowRefs* refs = t ? t->GetComponent<ArrowRefs>() : nullptr;
  if (t && !refs) engine::Log::Error("UI: arrow template '" + key + "' has no ArrowRefs");
  return refs;
}

ArrowSelectButtonRefs* MakeButton(engine::SceneObject* row, const ArrowRefs& arrow, int index) {
  engine::UIButton* b = IconButton(row, "ArrowButton_" + std::to_string(index), engine::IconKind::ArrowPlain,
                                   palette::kPanel, kButtonSize);
  engine::SceneObject* obj = b->gameObject();
  // Relies on IconButton naming its picture child "Icon".
  auto* icon = obj->Find("Icon")->GetComponent<engine::UIImage>();
  icon->image = arrow.RoundIcon;
  engine::UIImage* badge = Icon(obj, "FirstSkillFrame", engine::IconKind::Star, palette::kGold);
  // The badge's own top right corner sits 6 units outside the button's corner.
  RectOf(badge)->SetAnchored({1.0f, 1.0f}, {kBadgeSize, kBadgeSize}, {6.0f, 6.0f}, {1.0f, 1.0f});
  badge->gameObject()->SetActive(false);  // shown while the kind's skill is active

  auto* refs = obj->AddComponent<ArrowSelectButtonRefs>();
  refs->type = arrow.Type;
  refs->ArrowIcon = icon;
  refs->Button = b;
  refs->FirstSkillFrame = badge->gameObject();
  return refs;
}

}  // namespace

void BuildArrowButtons(PlayViewRefs& playView, engine::SceneObject* row) {
  std::shared_ptr<ArrowSettings> settings = engine::Assets::LoadSettings<ArrowSettings>("ArrowSettings");
  if (!settings) {
    engine::Log::Error("UI: no arrow buttons on the play screen, ArrowSettings did not load");
    return;
  }
  std::vector<ArrowRefs*> regular, rewarded;
  for (const std::string& key : settings->ArrowsPrefabs)
    if (ArrowRefs* a = ArrowOf(key)) regular.push_back(a);
  for (const std::string& key : settings->RewardedArrowPrefabs)
    if (ArrowRefs* a = ArrowOf(key)) rewarded.push_back(a);

  const float width = 1020.0f;  // the row's width on the reference canvas
  // Counting at least one keeps the layout sums valid when no regular arrow loaded.
  const float count = static_cast<float>(std::max<size_t>(regular.size(), 1));
  const float step = count > 1.0f ? (width - kButtonSize) / (count - 1.0f) : 0.0f;
  // Seven buttons get (1020 - 136) / 6 = 147.3 apart and fill the row from edge to edge. Three
  // would get 442, so the cap of 217.6 keeps them together in the middle.
  const float pitch = std::min(step, kButtonSize * 1.6f);
  // Half the total span to the left, which centres the group: three buttons stand at -217.6, 0 and
  // 217.6.
  const float start = -pitch * (count - 1.0f) * 0.5f;
  int index = 0;
  for (size_t i = 0; i < regular.size(); ++i, ++index) {
    ArrowSelectButtonRefs* b = MakeButton(row, *regular[i], index);
    RectOf(b)->SetAnchored({0.5f, 0.5f}, {kButtonSize, kButtonSize}, {start + pitch * static_cast<float>(i), 0.0f},
                           {0.5f, 0.5f});
    playView.SelectButtons.push_back(b);
  }
  // A granted reward kind is the only button shown, so they share the row's centre.
  for (ArrowRefs* arrow : rewarded) {
    ArrowSelectButtonRefs* b = MakeButton(row, *arrow, index++);
    RectOf(b)->SetAnchored({0.5f, 0.5f}, {kButtonSize, kButtonSize}, {0.0f, 0.0f}, {0.5f, 0.5f});
    b->gameObject()->SetActive(false);
    playView.SelectButtons.push_back(b);
  }
  // Registered only once the list is complete, so each path's number is the button's index in
  // SelectButtons.
  for (size_t i = 0; i < playView.SelectButtons.size(); ++i)
    engine::UiPathRegistry::Register("playView.SelectButtons[" + std::to_string(i) + "]",
                                     playView.SelectButtons[i]->gameObject());

  // The caller must set GlowTransform beforehand, as BuildPlay does; the anchor given there is
  // replaced here.
  if (engine::Transform* glow = playView.GlowTransform.get()) {
    engine::SceneObject* g = glow->gameObject();
    if (engine::UIRect* r = RectOf(g)) r->SetAnchored({0.5f, 0.5f}, {kGlowSize, kGlowSize}, {0.0f, 0.0f}, {0.5f, 0.5f});
    engine::UIImage* ring = Icon(g, "GlowRing", engine::IconKind::GlowRing, palette::kGold);
    RectOf(ring)->SetStretch();
  }
}

}  // namespace content::ui
