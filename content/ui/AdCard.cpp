/*
 * Shows one full-screen house ad at a time for the ad service and hands the player's answer back
 * to it. BuildAdCard makes the widgets once and leaves them hidden; ShowAd then dresses the card
 * from the ad's creative number, UpdateAd keeps the countdown, close button and reward line
 * current, and HideAd puts the card away. The shown fields remember what was last written, so
 * Refresh touches a widget only on a change. Presses go out through the callbacks in the stored
 * AdShowing, and the card stays open until HideAd is called.
 */
#include "content/ui/AdCard.h"

#include <array>
#include <cmath>

#include "content/ui/UiKit.h"
#include "engine/ui/UiPathRegistry.h"

namespace content::ui {

namespace {

using engine::FontStyle;
using engine::IconKind;
using engine::SceneObject;

struct HouseAd {
  const char* title;
  const char* tagline;
  IconKind icon;
  glm::vec4 color;
};

// The house ads take turns, one per shown ad.
constexpr std::array<HouseAd, 5> kHouseAds{{
    {"FIRE ARROWS", "Set a whole camp ablaze with one shot.", IconKind::ArrowFlame, {0.85f, 0.33f, 0.12f, 1.0f}},
    {"DRAGON ARROW", "A legendary arrow, a dragon in flight.", IconKind::ArrowDragon, {0.45f, 0.16f, 0.55f, 1.0f}},
    {"ICE ARROWS", "Freeze them where they stand.", IconKind::ArrowSnowflake, {0.16f, 0.52f, 0.80f, 1.0f}},
    {"HOLY ARROW", "A beam of light for every foe.", IconKind::ArrowHalo, {0.80f, 0.62f, 0.12f, 1.0f}},
    {"ELECTRO ARROWS", "Shock a whole river of enemies.", IconKind::ArrowBolt, {0.20f, 0.36f, 0.75f, 1.0f}},
}};

}  // namespace

// Makes this card the display the ad service talks to; OnDestroy takes the registration back so
// that it does not outlive the component.
void AdCard::Awake() {
  engine::AdDisplay::Set(this);
}

void AdCard::OnDestroy() {
  engine::AdDisplay::Clear(this);
}

void AdCard::ShowAd(const engine::AdShowing& ad) {
  ad_ = ad;
  open_ = true;
  // The remainder keeps any creative number inside the table: creative 7 gives 7 % 5 = 2, the ICE
  // ARROWS ad.
  const HouseAd& house = kHouseAds[static_cast<size_t>(ad.creative) % kHouseAds.size()];
  if (Backdrop) Backdrop->SetColor(house.color);
  if (ProductIcon) ProductIcon->image = engine::Icons::Get(house.icon);
  if (TitleTXT) TitleTXT->SetText(house.title);
  if (TaglineTXT) TaglineTXT->SetText(house.tagline);
  if (FormatTXT)
    FormatTXT->SetText(ad.format == engine::AdFormat::Rewarded ? "AD  -  REWARDED VIDEO" : "AD  -  INTERSTITIAL");
  // These three start at values that cannot match the new ad (seconds are never below 0, closable
  // is inverted), so the Refresh below rewrites every line and the close button instead of leaving
  // the last ad's state.
  shownSeconds_ = -1;
  shownClosable_ = !ad.closable();
  shownRewardLine_ = -1;
  // Runs before the card is activated, so its first visible frame already carries this ad's texts.
  Refresh(ad);
  if (SceneObject* card = Card.get()) card->SetActive(true);
}

// Copies only the two values that change while an ad runs; the format, times and callbacks stay as
// ShowAd stored them.
void AdCard::UpdateAd(const engine::AdShowing& ad) {
  ad_.elapsed = ad.elapsed;
  ad_.rewardEarned = ad.rewardEarned;
  Refresh(ad);
}

void AdCard::HideAd() {
  open_ = false;
  // Emptying the ad also drops its click and close callbacks, so nothing of a finished ad can be
  // called later.
  ad_ = {};
  if (SceneObject* card = Card.get()) card->SetActive(false);
}

// Texts change only when what they say changes (once a second at most).
void AdCard::Refresh(const engine::AdShowing& ad) {
  const bool rewarded = ad.format == engine::AdFormat::Rewarded;
  const float until = rewarded ? ad.rewardAfter : ad.closeAfter;
  // Rounds up, so 4.2 seconds left reads 5 and 0 appears only once the time is over; the max holds
  // it at 0 after that.
  const int seconds = std::max(0, static_cast<int>(std::ceil(until - ad.elapsed)));
  if (seconds != shownSeconds_ && CountdownTXT) {
    shownSeconds_ = seconds;
    if (rewarded)
      CountdownTXT->SetText(ad.rewardEarned ? "" : "Reward in " + std::to_string(seconds));
    else
      CountdownTXT->SetText(seconds > 0 ? "Close in " + std::to_string(seconds) : "");
  }
  if (ad.closable() != shownClosable_) {
    shownClosable_ = ad.closable();
    if (CloseButton) CloseButton->gameObject()->SetActive(shownClosable_);
  }
  // 0 nothing, 1 the warning that closing loses the reward, 2 the reward earned.
  const int rewardLine = !rewarded ? 0 : ad.rewardEarned ? 2 : ad.closable() ? 1 : 0;
  // Earned is tested before closable, so the gold line replaces the warning even though the ad can
  // still be closed. An interstitial stays at 0 throughout.
  if (rewardLine != shownRewardLine_ && RewardTXT) {
    shownRewardLine_ = rewardLine;
    RewardTXT->SetText(rewardLine == 2 ? "REWARD EARNED!" : rewardLine == 1 ? "Close now and the reward is lost" : "");
    RewardTXT->color = rewardLine == 2 ? palette::kGold : palette::kWhite;
  }
}

void AdCard::PressClick() {
  if (open_ && ad_.click) ad_.click();
}

// Only asks for the close; the card itself disappears when HideAd comes back.
void AdCard::PressClose() {
  if (open_ && ad_.close) ad_.close();
}

AdCard* BuildAdCard(SceneObject* canvas) {
  SceneObject* root = Rect(canvas, "AdCardRoot");
  RectOf(root)->SetStretch();
  auto* card = root->AddComponent<AdCard>();

  SceneObject* face = Rect(root, "AdCard");
  RectOf(face)->SetStretch();
  engine::UIImage* backdrop = Panel(face, "Backdrop", kHouseAds[0].color, engine::UIImageShape::Rect);
  RectOf(backdrop)->SetStretch();  // takes every tap while the ad is open
  engine::UIImage* glow = Icon(face, "Glow", IconKind::GlowRing, {1.0f, 1.0f, 1.0f, 0.35f});
  glow->raycastTarget = false;
  RectOf(glow)->SetAnchored({0.5f, 0.58f}, {820, 820});
  engine::UIImage* icon = Icon(face, "Product", kHouseAds[0].icon);
  icon->raycastTarget = false;
  RectOf(icon)->SetAnchored({0.5f, 0.58f}, {520, 520});

  engine::UIText* format = Label(face, "Format", "", 44.0f, FontStyle::Body, {1.0f, 1.0f, 1.0f, 0.85f});
  RectOf(format)->SetAnchored({0.0f, 1.0f}, {700, 90}, {50, -60}, {0.0f, 1.0f});
  format->alignment = engine::TextAlign::MiddleLeft;
  engine::UIText* title = Label(face, "Title", "", 130.0f, FontStyle::Display);
  title->outline = true;
  title->outlineColor = palette::kInk;
  RectOf(title)->SetAnchored({0.5f, 0.82f}, {1000, 200});
  engine::UIText* tagline = Label(face, "Tagline", "", 56.0f);
  tagline->shadow = true;
  RectOf(tagline)->SetAnchored({0.5f, 0.36f}, {960, 150});
  engine::UIText* reward = Label(face, "Reward", "", 76.0f, FontStyle::Display);
  reward->outline = true;
  reward->outlineColor = palette::kInk;
  RectOf(reward)->SetAnchored({0.5f, 0.28f}, {1000, 130});
  engine::UIText* countdown = Label(face, "Countdown", "", 60.0f, FontStyle::Display);
  countdown->shadow = true;
  RectOf(countdown)->SetAnchored({0.0f, 1.0f}, {700, 100}, {50, -150}, {0.0f, 1.0f});
  countdown->alignment = engine::TextAlign::MiddleLeft;

  engine::UIButton* click = Button(face, "ClickButton", "GET IT", palette::kGreen, 96.0f);
  RectOf(click)->SetAnchored({0.5f, 0.15f}, {640, 200});
  engine::UIButton* close = IconButton(face, "CloseButton", IconKind::Cross, palette::kShade, 140.0f);
  RectOf(close)->SetAnchored({1.0f, 1.0f}, {140, 140}, {-50, -60}, {1.0f, 1.0f});
  close->gameObject()->SetActive(false);
  face->SetActive(false);

  // Card is the face and not the root: ShowAd and HideAd switch it, and the component on the root
  // has to stay active meanwhile.
  card->Card = face;
  card->Backdrop = backdrop;
  card->ProductIcon = icon;
  card->FormatTXT = format;
  card->TitleTXT = title;
  card->TaglineTXT = tagline;
  card->CountdownTXT = countdown;
  card->RewardTXT = reward;
  card->CloseButton = close;
  card->ClickButton = click;
  click->onClick.Subscribe(card, [card] { card->PressClick(); });
  close->onClick.Subscribe(card, [card] { card->PressClose(); });
  engine::UiPathRegistry::Register("adCard.CloseButton", close->gameObject());
  engine::UiPathRegistry::Register("adCard.ClickButton", click->gameObject());
  return card;
}

}  // namespace content::ui
