/*
 * Builds the game's canvas in code. Each builder makes one view with its widgets, adds the
 * matching refs component, points its fields at the widgets, registers the buttons under fixed
 * paths and returns the refs. BuildGameScreens runs the builders and stores the results in
 * UIFeature, through which the game reaches the screens. Call order matters twice: a later child
 * of the canvas draws over an earlier one, and the play hints, the unlock bar and the lobby
 * switches need a view that already exists.
 */
#include "content/ui/GameScreens.h"

#include "content/ui/AdCard.h"
#include "content/ui/ArrowButtons.h"
#include "content/ui/PlayHints.h"
#include "content/ui/RateUsScreen.h"
#include "content/ui/ShopScreen.h"
#include "content/ui/UiKit.h"
#include "engine/ui/UICanvasGroup.h"
#include "engine/ui/UIRectMask.h"
#include "engine/ui/UiPathRegistry.h"
#include "game/core/SpriteTapCatcher.h"
#include "game/core/UIFeature.h"
#include "game/core/VibroFeature.h"
#include "game/economy/MoneyViewRefs.h"
#include "game/economy/OpenBarRefs.h"
#include "game/economy/RewardArrowViewRefs.h"
#include "game/economy/ShootButtonRefs.h"
#include "game/economy/UpgradeArrowViewRefs.h"
#include "game/feedback/IconSwitchRefs.h"
#include "game/level/CompleteViewRefs.h"
#include "game/level/FailViewRefs.h"
#include "game/level/LevelLoadViewRefs.h"
#include "game/level/LobbyViewRefs.h"
#include "game/level/PlayViewRefs.h"
#include "game/level/ProgressBarView.h"
#include "game/services/RewardedButtonRefs.h"

namespace content::ui {
namespace {

using engine::FontStyle;
using engine::IconKind;
using engine::SceneObject;
using engine::TextAlign;
using engine::UiPathRegistry;

// Registers the object that carries the component, so callers can pass buttons and catchers alike.
// The component must not be null.
void Register(const char* path, engine::Component* c) {
  UiPathRegistry::Register(path, c->gameObject());
}

// An offer card's green yes button, with the ad icon left of its caption.
engine::UIButton* AdYesButton(SceneObject* card, const char* caption) {
  engine::UIButton* yes = Button(card, "BtnYes", caption, palette::kGreen, 80.0f);
  // Starts 195 above the card's bottom, just clear of the "No thanks" button that both offer cards
  // place from 40 to 180.
  RectOf(yes)->SetAnchored({0.5f, 0.0f}, {640, 190}, {0, 195}, {0.5f, 0.0f});
  engine::UIImage* video = Icon(yes->gameObject(), "AdIcon", IconKind::AdVideo);
  // The icon takes no taps itself and leaves them to the button it lies on.
  video->raycastTarget = false;
  RectOf(video)->SetAnchored({0.0f, 0.5f}, {120, 120}, {40, 0}, {0.0f, 0.5f});
  return yes;
}

// Makes a two-state button by laying two pictures over each other, of which one is enabled at a
// time. The caller places it, as the lobby does for sound and haptics.
IconSwitchRefs* Switch(SceneObject* parent, const std::string& name, IconKind on, IconKind off) {
  engine::UIButton* b = IconButton(parent, name, on, palette::kPanel, 150.0f);
  engine::UIImage* onImg = b->gameObject()->Find("Icon")->GetComponent<engine::UIImage>();
  engine::UIImage* offImg = Icon(b->gameObject(), "IconOff", off);
  // Inset by 30 on every side, which leaves a 90 wide picture on the 150 button.
  RectOf(offImg)->SetStretch(glm::vec4(30.0f));
  offImg->SetEnabled(false);  // the switch's logic shows the icon of the saved state
  auto* refs = b->gameObject()->AddComponent<IconSwitchRefs>();
  refs->OnImage = onImg;
  refs->OffImage = offImg;
  refs->ButtonSwitch = b;
  // The background is the button's own picture, the one the two colours below are meant for.
  refs->BG = b->gameObject()->GetComponent<engine::UIImage>();
  refs->ColorOn = {0.22f, 0.55f, 0.95f, 1.0f};
  refs->ColorOff = {0.45f, 0.47f, 0.52f, 1.0f};
  return refs;
}

// The load screen: an opaque backdrop over whatever is being loaded, the title, a progress bar,
// and an error line with a retry button that start hidden.
LevelLoadViewRefs* BuildLevelLoad(SceneObject* canvas) {
  engine::UIView* view = View(canvas, "LevelLoadView");
  view->hiddenScale = 1.0f;
  SceneObject* root = view->gameObject();
  Panel(root, "Backdrop", {0.36f, 0.62f, 0.86f, 1.0f}, engine::UIImageShape::Rect);
  RectOf(root->Find("Backdrop"))->SetStretch();
  engine::UIText* title = Label(root, "Title", "QUIVER", 200.0f, FontStyle::Display);
  title->shadow = true;
  RectOf(title)->SetAnchored({0.5f, 0.62f}, {900, 260});
  engine::UIImage* track = Panel(root, "BarTrack", palette::kShade, engine::UIImageShape::RoundedRect, 30.0f);
  RectOf(track)->SetAnchored({0.5f, 0.35f}, {760, 60});
  engine::UIImage* fill = Panel(track->gameObject(), "Bar", palette::kGold, engine::UIImageShape::RoundedRect, 30.0f);
  // The bar sits 6 units inside the track on all sides, so the 760 by 60 track holds a 748 by 48
  // bar.
  RectOf(fill)->SetStretch(glm::vec4(6.0f));
  // Progress is shown by how much of the picture is filled, so the bar's rect never has to change
  // size.
  fill->fillMethod = engine::UIFillMethod::Horizontal;
  // Starts empty, so no full bar flashes up before the first progress value arrives.
  fill->SetFillAmount(0.0f);
  engine::UIText* err = Label(root, "Error", "", 44.0f, FontStyle::Body, palette::kWhite);
  err->wrap = true;
  RectOf(err)->SetAnchored({0.5f, 0.27f}, {900, 160});
  err->gameObject()->SetActive(false);
  engine::UIButton* retry = Button(root, "RetryLoadButton", "TRY AGAIN", palette::kOrange, 64.0f);
  RectOf(retry)->SetAnchored({0.5f, 0.16f}, {560, 170});
  retry->gameObject()->SetActive(false);

  auto* refs = root->AddComponent<LevelLoadViewRefs>();
  refs->View = view;
  refs->LoadProgressBar = fill;
  refs->errorTXT = err;
  refs->RetryLoadButton = retry;
  Register("levelLoadView.RetryLoadButton", retry);
  return refs;
}

// The lobby: the level's name, a hint, the start button and the shop button. The sound and haptics
// switches are added later by BuildGameScreens.
LobbyViewRefs* BuildLobby(SceneObject* canvas) {
  engine::UIView* view = View(canvas, "LobbyView");
  SceneObject* root = view->gameObject();
  engine::UIText* level = Label(root, "LevelText", "LEVEL 1", 150.0f, FontStyle::Display);
  level->shadow = true;
  RectOf(level)->SetAnchored({0.5f, 0.80f}, {900, 200});
  engine::UIText* boss = Label(root, "BossLevelText", "BOSS LEVEL", 150.0f, FontStyle::Display, palette::kRed);
  boss->outline = true;
  boss->outlineColor = palette::kWhite;
  RectOf(boss)->SetAnchored({0.5f, 0.80f}, {940, 200});
  // The boss caption has the same anchor as the level caption, so only one of the two may be
  // active at a time.
  boss->gameObject()->SetActive(false);
  engine::UIText* hint = Label(root, "Hint", "Tap to shoot. Clear every camp!", 48.0f);
  hint->shadow = true;
  RectOf(hint)->SetAnchored({0.5f, 0.73f}, {900, 80});

  engine::UIButton* start = Button(root, "StartButton", "START", palette::kGreen, 110.0f);
  RectOf(start)->SetAnchored({0.5f, 0.16f}, {640, 220});
  engine::UIButton* shop = IconButton(root, "ShopButton", IconKind::Star, palette::kBlue, 160.0f);
  RectOf(shop)->SetAnchored({0.0f, 0.31f}, {160, 160}, {60, 0}, {0.0f, 0.5f});
  engine::UIImage* shopMark = Icon(shop->gameObject(), "Available", IconKind::Circle, palette::kRed);
  RectOf(shopMark)->SetAnchored({1.0f, 1.0f}, {46, 46}, {-10, -10});
  // The red mark starts off, and the refs hold its object rather than its image so that it can be
  // switched as a whole.
  shopMark->gameObject()->SetActive(false);

  auto* refs = root->AddComponent<LobbyViewRefs>();
  refs->UIView = view;
  refs->StartButton = start;
  refs->levelTXT = level;
  refs->boss_levelTXT = boss;
  refs->ShopButton = shop;
  refs->ShopHasAwaliableItemIcon = shopMark->gameObject();
  Register("lobbyView.StartButton", start);
  Register("lobbyView.ShopButton", shop);
  return refs;
}

// The money pill and the ten coins that fly to it. The view is built first of all the screens, so
// the others draw over it.
MoneyViewRefs* BuildMoney(SceneObject* canvas) {
  engine::UIView* view = View(canvas, "MoneyView");
  view->hiddenScale = 1.0f;
  SceneObject* root = view->gameObject();
  const MoneyPillParts pill = MoneyPill(root, "Pill");
  // The coins of a reward start from the middle of the screen (over the complete screen's stars).
  SceneObject* coins = Rect(root, "AddedMoney");
  // A rect without size serves as a pure starting point; every coin is centred on it.
  RectOf(coins)->SetAnchored({0.5f, 0.74f}, {0, 0});
  std::vector<engine::Ref<SceneObject>> added;
  for (int i = 0; i < 10; ++i) {
    engine::UIImage* c = Icon(coins, "Coin" + std::to_string(i), IconKind::Coin);
    c->raycastTarget = false;
    RectOf(c)->SetCentered({96, 96});
    // Scale zero makes a coin invisible while its object stays active, ready to be grown by an
    // animation.
    c->transform().SetLocalScale(glm::vec3(0.0f));
    added.emplace_back(c->gameObject());
  }

  auto* refs = root->AddComponent<MoneyViewRefs>();
  refs->UIView = view;
  refs->moneyTXT = pill.money;
  // The pill's own coin picture is handed over together with the amount, next to the list of loose
  // coins.
  refs->balanceIMG = pill.coin;
  refs->addedMoney = added;
  return refs;
}

// The play screen: the tap area, the restart button and the row of arrow buttons with the glow
// behind it. The children are made in that order, so the buttons lie over the tap area.
PlayViewRefs* BuildPlay(SceneObject* canvas) {
  engine::UIView* view = View(canvas, "PlayView");
  view->hiddenScale = 1.0f;
  SceneObject* root = view->gameObject();
  // The shooting area covers the screen under the buttons; it only catches taps.
  engine::UIImage* area = Panel(root, "ArrowShootArea", palette::kClear, engine::UIImageShape::Rect);
  // Leaves 260 units free above and below. The restart button, which ends 60 + 150 = 210 from the
  // top, lies outside the area, so a press on it is not also a shot.
  RectOf(area)->SetStretch({0, 260, 0, 260});
  auto* catcher = area->gameObject()->AddComponent<SpriteTapCatcher>();
  engine::UIButton* restart = IconButton(root, "RestartButton", IconKind::Restart, palette::kPanel, 150.0f);
  RectOf(restart)->SetAnchored({0.0f, 1.0f}, {150, 150}, {50, -60}, {0.0f, 1.0f});
  // Made before the row of buttons, so the glow draws behind them.
  SceneObject* glow = Rect(root, "Glow");
  RectOf(glow)->SetAnchored({0.5f, 0.0f}, {220, 220}, {0, 130});
  SceneObject* buttons = Rect(root, "ArrowButtons");
  // The 30 units left free on either side give the row the width of 1020 that BuildArrowButtons
  // calculates with on the reference canvas.
  RectOf(buttons)->SetHorizontalStretch(0.0f, 220.0f, 130.0f, 30.0f, 30.0f);

  auto* refs = root->AddComponent<PlayViewRefs>();
  refs->UIView = view;
  refs->RestartButton = restart;
  refs->arrowShootArea = catcher;
  refs->GlowTransform = &glow->transform();
  // Comes after GlowTransform is set, because the glow gets its picture in there, and it fills
  // SelectButtons.
  BuildArrowButtons(*refs, buttons);
  Register("playView.RestartButton", restart);
  Register("playView.arrowShootArea", catcher);
  return refs;
}

// The level progress at the top of the screen: a track between two circles holding the current and
// the next level number.
ProgressBarView* BuildProgress(SceneObject* canvas) {
  engine::UIView* view = View(canvas, "ProgressBarView");
  view->hiddenScale = 1.0f;
  SceneObject* root = view->gameObject();
  SceneObject* bar = Rect(root, "Bar");
  // Shifted 60 to the right of the centre. On a canvas 1080 wide the bar runs from 280 to 920 and
  // its left circle starts at 225, clear of the restart button that ends at 200.
  RectOf(bar)->SetAnchored({0.5f, 1.0f}, {640, 120}, {60, -75}, {0.5f, 1.0f});
  engine::UIImage* track = Panel(bar, "Track", palette::kShade, engine::UIImageShape::RoundedRect, 22.0f);
  track->raycastTarget = false;
  // Spans 100 to 540 within the 640 wide bar. The circles reach 55 inward from the bar's ends, so
  // a gap of 45 stays on both sides.
  RectOf(track)->SetAnchored({0.5f, 0.5f}, {440, 44});
  engine::UIImage* line = Panel(track->gameObject(), "Line", palette::kGreen, engine::UIImageShape::RoundedRect, 18.0f);
  line->raycastTarget = false;
  line->fillMethod = engine::UIFillMethod::Horizontal;
  line->SetFillAmount(0.0f);
  RectOf(line)->SetStretch(glm::vec4(5.0f));
  // Places a circle by its centre at a fraction of the bar's width, 0 for the left end and 1 for
  // the right, and returns only the text, the one part the refs need.
  auto circle = [&](const char* name, float x, const glm::vec4& color) {
    engine::UIImage* c = Panel(bar, name, color, engine::UIImageShape::Circle);
    c->raycastTarget = false;
    RectOf(c)->SetAnchored({x, 0.5f}, {110, 110});
    engine::UIText* t = Label(c->gameObject(), "Text", "1", 54.0f, FontStyle::Display);
    RectOf(t)->SetStretch(glm::vec4(12.0f));
    return t;
  };
  engine::UIText* current = circle("Current", 0.0f, palette::kGreen);
  engine::UIText* next = circle("Next", 1.0f, palette::kGrey);

  auto* refs = root->AddComponent<ProgressBarView>();
  refs->View = view;
  refs->progressLine = line;
  refs->currentLVL = current;
  refs->nextLVL = next;
  return refs;
}

// The win screen: title, three stars, the bonus shot with its target, and the ways on. The bonus
// block and "No thanks" start hidden; BuildOpenBar later adds the unlock bar to the same root.
CompleteViewRefs* BuildComplete(SceneObject* canvas) {
  engine::UIView* view = View(canvas, "CompleteView");
  SceneObject* root = view->gameObject();
  Panel(root, "Shade", palette::kShade, engine::UIImageShape::Rect);
  RectOf(root->Find("Shade"))->SetStretch();
  engine::UIText* title = Label(root, "Title", "LEVEL COMPLETE!", 120.0f, FontStyle::Display, palette::kGold);
  title->outline = true;
  title->outlineColor = palette::kInk;
  RectOf(title)->SetAnchored({0.5f, 0.84f}, {980, 200});
  for (int i = 0; i < 3; ++i) {
    engine::UIImage* star = Icon(root, "Star" + std::to_string(i), IconKind::Star, palette::kGold);
    // Gives x offsets of -200, 0 and 200, with the middle star raised by 30 to form an arc.
    RectOf(star)->SetAnchored({0.5f, 0.74f}, {170, 170}, {static_cast<float>((i - 1) * 200), i == 1 ? 30.0f : 0.0f});
  }
  SceneObject* reward = Rect(root, "ShootReward");
  // The block's 560 units hold the target from 10 to 340 below its top and the shoot button from
  // 370 to 540.
  RectOf(reward)->SetAnchored({0.5f, 0.42f}, {900, 560});
  // The target: its rings are the paying bands (x5 up to 30 from the centre, x4 up to 75, x3
  // beyond), so what the player sees is what the shot pays.
  engine::UIImage* target = Panel(reward, "Target", palette::kWhite, engine::UIImageShape::Circle);
  target->raycastTarget = false;
  RectOf(target)->SetAnchored({0.5f, 1.0f}, {330, 330}, {0, -10}, {0.5f, 1.0f});
  engine::UIImage* ringX4 = Panel(target->gameObject(), "RingX4", palette::kBlue, engine::UIImageShape::Circle);
  ringX4->raycastTarget = false;
  // Sizes are diameters, twice the band's radius: 150 for the band up to 75, and 60 below for the
  // one up to 30. A change to the paying bands has to be made here too.
  RectOf(ringX4)->SetCentered({150, 150});
  // Made after the x4 ring so that it draws on top; in the other order the larger disc would hide
  // it.
  engine::UIImage* ringX5 = Panel(target->gameObject(), "RingX5", palette::kGold, engine::UIImageShape::Circle);
  ringX5->raycastTarget = false;
  RectOf(ringX5)->SetCentered({60, 60});
  // A child of the target, so the aim keeps its place over the rings wherever the target is moved.
  engine::UIImage* aimImg = Icon(target->gameObject(), "Aim", IconKind::GlowRing, palette::kRed);
  aimImg->raycastTarget = false;
  RectOf(aimImg)->SetCentered({90, 90});
  SceneObject* aim = aimImg->gameObject();
  engine::UIImage* arrowImg = Icon(reward, "Arrow", IconKind::ArrowPlain);
  arrowImg->raycastTarget = false;
  // Fully transparent but active, so the arrow can be shown for the shot by its colour alone.
  arrowImg->SetColor({1, 1, 1, 0});
  // Centred on the whole bonus block, not on the target, whose centre lies 105 higher (175 against
  // 280 below the block's top).
  RectOf(arrowImg)->SetCentered({120, 120});
  SceneObject* arrow = arrowImg->gameObject();
  engine::UIButton* shoot = Button(reward, "ShootButton", "", palette::kOrange, 64.0f);
  RectOf(shoot)->SetAnchored({0.5f, 0.0f}, {560, 170}, {0, 20}, {0.5f, 0.0f});
  engine::UIImage* adMark = Icon(shoot->gameObject(), "AdIcon", IconKind::AdVideo);
  adMark->raycastTarget = false;
  RectOf(adMark)->SetAnchored({0.0f, 0.5f}, {110, 110}, {30, 0}, {0.0f, 0.5f});
  engine::UIText* shootText = Label(shoot->gameObject(), "Reward", "+0", 84.0f, FontStyle::Display);
  // The left margin of 150 keeps the amount clear of the ad icon, which ends at 30 + 110 = 140.
  RectOf(shootText)->SetStretch({150, 10, 30, 10});
  auto* shootRefs = shoot->gameObject()->AddComponent<ShootButtonRefs>();
  shootRefs->Button = shoot;
  shootRefs->ImageButton = shoot->gameObject()->GetComponent<engine::UIImage>();
  shootRefs->TextButton = shootText;
  shootRefs->AdsIcon = adMark;
  // Hidden as one object, which takes the target, the arrow and the shoot button with it.
  reward->SetActive(false);

  engine::UIButton* next = Button(root, "NextButton", "NEXT", palette::kGreen, 100.0f);
  RectOf(next)->SetAnchored({0.5f, 0.22f}, {620, 210});
  engine::UIButton* noThanks = Button(root, "NoThanksButton", "No thanks", palette::kGrey, 54.0f);
  RectOf(noThanks)->SetAnchored({0.5f, 0.10f}, {440, 140});
  noThanks->gameObject()->SetActive(false);

  auto* refs = root->AddComponent<CompleteViewRefs>();
  refs->UIView = view;
  refs->nextLevelBTN = next;
  refs->NoThanksButton = noThanks;
  refs->ShootRewardObject = reward;
  refs->Aim = &aim->transform();
  refs->Arrow = &arrow->transform();
  refs->ShootButton = shoot;
  Register("completeView.nextLevelBTN", next);
  Register("completeView.NoThanksButton", noThanks);
  Register("completeView.ShootButton", shoot);
  return refs;
}

// The fail screen: a reddish shade, the title, a revive for watching an ad and a plain retry.
FailViewRefs* BuildFail(SceneObject* canvas) {
  engine::UIView* view = View(canvas, "FailView");
  SceneObject* root = view->gameObject();
  // At an alpha of 0.55 the level stays visible through the shade.
  Panel(root, "Shade", {0.25f, 0.04f, 0.06f, 0.55f}, engine::UIImageShape::Rect);
  RectOf(root->Find("Shade"))->SetStretch();
  engine::UIText* title = Label(root, "Title", "LEVEL FAILED", 130.0f, FontStyle::Display, palette::kRed);
  title->outline = true;
  title->outlineColor = palette::kWhite;
  RectOf(title)->SetAnchored({0.5f, 0.70f}, {980, 200});
  // A rewarded ad revives: its look follows the ads' availability (dimmed while none is ready).
  engine::UIButton* revive = Button(root, "ReviveButton", "   REVIVE", palette::kBlue, 90.0f);
  RectOf(revive)->SetAnchored({0.5f, 0.42f}, {620, 210});
  engine::UIImage* video = Icon(revive->gameObject(), "AdIcon", IconKind::AdVideo);
  RectOf(video)->SetAnchored({0.0f, 0.5f}, {120, 120}, {40, 0}, {0.0f, 0.5f});
  Rewarded(revive);
  engine::UIButton* retry = Button(root, "RetryButton", "RETRY", palette::kOrange, 100.0f);
  RectOf(retry)->SetAnchored({0.5f, 0.22f}, {620, 210});

  auto* refs = root->AddComponent<FailViewRefs>();
  refs->View = view;
  refs->retryButton = retry;
  refs->ReviveButton = revive;
  Register("failView.retryButton", retry);
  Register("failView.ReviveButton", revive);
  return refs;
}

// The unlock bar on the complete screen, under the stars: the next arrow's icon and name and how
// far the wins have filled its bar.
OpenBarRefs* BuildOpenBar(CompleteViewRefs& complete) {
  // The panel becomes a child of the finished complete screen, so it is shown and hidden with it
  // and needs no view of its own.
  SceneObject* root = complete.gameObject();
  engine::UIImage* panel = Panel(root, "OpenBar", palette::kPanel, engine::UIImageShape::RoundedRect, 40.0f);
  panel->raycastTarget = false;
  RectOf(panel)->SetAnchored({0.5f, 0.62f}, {900, 170});
  SceneObject* p = panel->gameObject();
  engine::UIImage* frame = Panel(p, "ArrowUpgradeFrame", palette::kGold, engine::UIImageShape::RoundedRect, 30.0f);
  frame->raycastTarget = false;
  RectOf(frame)->SetAnchored({0.0f, 0.5f}, {140, 140}, {15, 0}, {0.0f, 0.5f});
  engine::UIImage* iconBack =
      Panel(frame->gameObject(), "IconBack", palette::kInk, engine::UIImageShape::RoundedRect, 26.0f);
  iconBack->raycastTarget = false;
  // The dark back is 6 units smaller on every side than the gold frame, and what remains of the
  // frame is the border the player sees.
  RectOf(iconBack)->SetStretch(glm::vec4(6.0f));
  engine::UIImage* icon = Icon(iconBack->gameObject(), "ArrowIcon", IconKind::ArrowPlain);
  icon->raycastTarget = false;
  RectOf(icon)->SetStretch(glm::vec4(10.0f));
  engine::UIText* caption =
      Label(p, "Caption", "NEXT ARROW", 36.0f, FontStyle::Body, palette::kGrey, TextAlign::MiddleLeft);
  RectOf(caption)->SetAnchored({0.0f, 1.0f}, {420, 50}, {180, -12}, {0.0f, 1.0f});
  engine::UIText* name = Label(p, "ArrowName", "", 54.0f, FontStyle::Display, palette::kWhite, TextAlign::MiddleLeft);
  RectOf(name)->SetAnchored({0.0f, 1.0f}, {500, 64}, {180, -56}, {0.0f, 1.0f});
  engine::UIImage* track = Panel(p, "Track", palette::kShade, engine::UIImageShape::RoundedRect, 20.0f);
  track->raycastTarget = false;
  // Begins 25 units right of the icon frame, which ends at 15 + 140 = 155, and runs to 700.
  RectOf(track)->SetAnchored({0.0f, 0.0f}, {520, 40}, {180, 18}, {0.0f, 0.0f});
  engine::UIImage* line = Panel(track->gameObject(), "Line", palette::kGreen, engine::UIImageShape::RoundedRect, 16.0f);
  line->raycastTarget = false;
  line->fillMethod = engine::UIFillMethod::Horizontal;
  line->SetFillAmount(0.0f);
  RectOf(line)->SetStretch(glm::vec4(4.0f));
  engine::UIText* percent = Label(p, "Percent", "0", 64.0f, FontStyle::Display, palette::kGold, TextAlign::MiddleRight);
  // Right-aligned, ending 50 from the panel's edge: it covers 700 to 850, directly after the
  // track, and grows to the left with more digits.
  RectOf(percent)->SetAnchored({1.0f, 0.0f}, {150, 80}, {-50, 8}, {1.0f, 0.0f});
  // The sign is a separate text, so whoever updates the bar writes only the number and the sign
  // can be smaller.
  engine::UIText* sign = Label(p, "PercentSign", "%", 44.0f, FontStyle::Display, palette::kGold, TextAlign::MiddleLeft);
  RectOf(sign)->SetAnchored({1.0f, 0.0f}, {50, 80}, {-4, 4}, {1.0f, 0.0f});

  auto* refs = p->AddComponent<OpenBarRefs>();
  refs->arrow_icon = icon;
  refs->ArrowUpgradeFrame = frame->gameObject();
  refs->progressLine = line;
  refs->currentOpenPercent = percent;
  refs->currentItem = name;
  return refs;
}

// The skill offer: over the complete screen, the arrow before and after, what the skill does and
// the answers (the free first offer has only its own button).
UpgradeArrowViewRefs* BuildUpgradeArrow(SceneObject* canvas) {
  engine::UIView* view = View(canvas, "UpgradeArrowView");
  SceneObject* root = view->gameObject();
  Panel(root, "Shade", {0.02f, 0.03f, 0.08f, 0.75f}, engine::UIImageShape::Rect);
  RectOf(root->Find("Shade"))->SetStretch();
  engine::UIImage* card = Panel(root, "Card", palette::kPanel, engine::UIImageShape::RoundedRect, 60.0f);
  RectOf(card)->SetAnchored({0.5f, 0.5f}, {960, 1280});
  SceneObject* c = card->gameObject();
  engine::UIText* title = Label(c, "Title", "New upgrade available!", 76.0f, FontStyle::Display, palette::kGold);
  title->outline = true;
  title->outlineColor = palette::kInk;
  RectOf(title)->SetAnchored({0.5f, 1.0f}, {880, 200}, {0, -40}, {0.5f, 1.0f});

  // The arrow now and with its skill; tapping the upgraded one asks for the ad like the Yes button.
  engine::UIButton* yesArea = Button(c, "YesArea", "", palette::kClear, 40.0f);
  // An invisible button over both pictures, 270 to 570 below the card's top. The pictures are its
  // children, and the discs, the arrow between them and the glow let taps through to it.
  RectOf(yesArea)->SetAnchored({0.5f, 1.0f}, {760, 300}, {0, -270}, {0.5f, 1.0f});
  SceneObject* icons = yesArea->gameObject();
  engine::UIImage* before = Panel(icons, "Before", palette::kInk, engine::UIImageShape::Circle);
  before->raycastTarget = false;
  // The offsets set the row around the centre: the old arrow covers -350 to -110, the sign between
  // them -55 to 55, and the upgraded arrow, drawn larger, 90 to 370.
  RectOf(before)->SetAnchored({0.5f, 0.5f}, {240, 240}, {-230, 0});
  engine::UIImage* defaultIcon = Icon(before->gameObject(), "DefaultArrowIcon", IconKind::ArrowPlain);
  RectOf(defaultIcon)->SetStretch(glm::vec4(30.0f));
  engine::UIImage* to = Icon(icons, "To", IconKind::Play, palette::kGold);
  to->raycastTarget = false;
  RectOf(to)->SetCentered({110, 110});
  engine::UIImage* after = Panel(icons, "After", {0.55f, 0.20f, 0.60f, 1.0f}, engine::UIImageShape::Circle);
  after->raycastTarget = false;
  RectOf(after)->SetAnchored({0.5f, 0.5f}, {280, 280}, {230, 0});
  engine::UIImage* glow = Icon(after->gameObject(), "Glow", IconKind::GlowRing, {1.0f, 0.43f, 1.0f, 1.0f});
  glow->raycastTarget = false;
  // A negative inset enlarges: the glow reaches 20 beyond the 280 wide disc on every side and
  // becomes 320 wide.
  RectOf(glow)->SetStretch(glm::vec4(-20.0f));
  engine::UIImage* upgradeIcon = Icon(after->gameObject(), "UpgradeArrowIcon", IconKind::ArrowPlain);
  // Both arrow pictures start as the same plain icon; the refs expose them so that the offered
  // arrow's own pictures can be set.
  RectOf(upgradeIcon)->SetStretch(glm::vec4(34.0f));
  engine::UIImage* star = Icon(after->gameObject(), "Star", IconKind::Star, palette::kGold);
  RectOf(star)->SetAnchored({1.0f, 1.0f}, {90, 90}, {0, 0});

  engine::UIText* description = Label(c, "SkillDescription", "", 54.0f, FontStyle::Body, palette::kWhite);
  description->wrap = true;
  RectOf(description)->SetAnchored({0.5f, 1.0f}, {840, 200}, {0, -600}, {0.5f, 1.0f});
  engine::UIText* question = Label(c, "Question", "", 56.0f, FontStyle::Display, palette::kWhite);
  question->wrap = true;
  RectOf(question)->SetAnchored({0.5f, 1.0f}, {860, 120}, {0, -760}, {0.5f, 1.0f});

  engine::UIButton* yes = AdYesButton(c, "      UNLOCK");
  engine::UIButton* free = Button(c, "MoneyYes", "GET IT FREE", palette::kGreen, 80.0f);
  // Occupies exactly the place of the ad button made above, so the two must not be active
  // together. The ad button is the one shown at the start.
  RectOf(free)->SetAnchored({0.5f, 0.0f}, {640, 190}, {0, 195}, {0.5f, 0.0f});
  free->gameObject()->SetActive(false);
  engine::UIButton* no = Button(c, "BtnNo", "No thanks", palette::kGrey, 54.0f);
  RectOf(no)->SetAnchored({0.5f, 0.0f}, {440, 140}, {0, 40}, {0.5f, 0.0f});

  auto* refs = root->AddComponent<UpgradeArrowViewRefs>();
  refs->UIView = view;
  refs->Title = title;
  refs->Question = question;
  refs->SkillDescription = description;
  refs->YesArea = yesArea;
  refs->BtnYes = yes;
  refs->MoneyYes = free;
  refs->BtnNo = no;
  refs->DefaultArrowIcon = defaultIcon;
  refs->UpgradeArrowIcon = upgradeIcon;
  Register("upgradeArrowView.YesArea", yesArea);
  Register("upgradeArrowView.BtnYes", yes);
  Register("upgradeArrowView.MoneyYes", free);
  Register("upgradeArrowView.BtnNo", no);
  return refs;
}

// The legendary-arrow offer over the lobby: the strip of the three legendary arrows rolls through
// a window under the aim; the won arrow with what it does, and the button that plays the level.
RewardArrowViewRefs* BuildRewardArrow(SceneObject* canvas) {
  engine::UIView* view = View(canvas, "RewardArrowView");
  SceneObject* root = view->gameObject();
  Panel(root, "Shade", {0.02f, 0.03f, 0.08f, 0.75f}, engine::UIImageShape::Rect);
  RectOf(root->Find("Shade"))->SetStretch();
  engine::UIImage* card = Panel(root, "Card", {0.12f, 0.16f, 0.26f, 1.0f}, engine::UIImageShape::RoundedRect, 60.0f);
  RectOf(card)->SetAnchored({0.5f, 0.5f}, {960, 1200});
  SceneObject* c = card->gameObject();
  // The colour tag tints only the first word; the rest keeps the label's white.
  engine::UIText* title =
      Label(c, "ArrowName", "<color=#FFEC1A>Legendary</color> Arrow!", 96.0f, FontStyle::Display, palette::kWhite);
  title->outline = true;
  title->outlineColor = palette::kInk;
  RectOf(title)->SetAnchored({0.5f, 1.0f}, {900, 170}, {0, -40}, {0.5f, 1.0f});

  // The window the strip rolls through, three icons wide; a tap on it shoots like the button.
  // Its centre is the aim: the icon standing there when the shot lands is the arrow won.
  engine::UIImage* window = Panel(c, "YesArea", palette::kClear, engine::UIImageShape::Rect);
  // Pivot in the middle: the strip's local position (0, 0) is the window's centre.
  RectOf(window)->SetAnchored({0.5f, 1.0f}, {630, 250}, {0, -415}, {0.5f, 0.5f});
  // The panel already is a picture, so the button is added straight to it and told to use it as
  // its target.
  auto* yesArea = window->gameObject()->AddComponent<engine::UIButton>();
  yesArea->targetGraphic = window;
  // Cuts the 1890 wide strip down to the window's 630 by 250.
  window->gameObject()->AddComponent<engine::UIRectMask>();
  // The strip carries its own dark backing, wide enough to fill the window over the whole roll
  // (from 1260 left of its pivot to 630 right of it), and goes with it once the arrow is won.
  engine::UIImage* strip = Panel(window->gameObject(), "Icons", palette::kInk, engine::UIImageShape::Rect);
  strip->raycastTarget = false;
  // Two thirds of the width: 1260 units lie left of the pivot and 630 right of it. With the window
  // reaching 315 each way, the backing still covers it at both ends of the roll, x = 0 and x =
  // 630.
  constexpr float kStripPivot = 1260.0f / 1890.0f;
  RectOf(strip)->SetAnchored({0.5f, 0.5f}, {1890, 250}, {0, 0}, {kStripPivot, 0.5f});
  // Icons[i] stands 210 to the left of Icons[i - 1]: with the strip at local x the icon over the
  // aim is the one whose band (dragon below 105 and from 525, demonic from 105, holy from 315)
  // holds x, for the shipped order of the legendary arrows (holy, dragon, demonic), and the six
  // cover the window over the whole roll, so the jump back at 630 shows the same picture.
  std::vector<engine::Ref<engine::UIImage>> icons;
  for (int i = 0; i < 6; ++i) {
    engine::UIImage* tile = Panel(strip->gameObject(), "Tile" + std::to_string(i), {0.30f, 0.22f, 0.42f, 1.0f},
                                  engine::UIImageShape::RoundedRect, 34.0f);
    tile->raycastTarget = false;
    // Tile 0 stands at 210, tile 1 at 0 and tile 5 at -840. With the strip at x = 210, tile 2 (at
    // -210) is under the aim. At x = 0 the window shows tiles 0 to 2 and at x = 630 tiles 3 to 5
    // in the same places, so tiles i and i + 3 need the same picture.
    RectOf(tile)->SetAnchored({kStripPivot, 0.5f}, {190, 190}, {210.0f - 210.0f * static_cast<float>(i), 0.0f},
                              {0.5f, 0.5f});
    engine::UIImage* icon = Icon(tile->gameObject(), "Icon", IconKind::ArrowPlain);
    icon->raycastTarget = false;
    RectOf(icon)->SetStretch(glm::vec4(18.0f));
    icons.emplace_back(icon);
  }
  // The aim over the window's centre, with a notch above it that marks the spot while the icons
  // roll under the ring.
  SceneObject* aim = Rect(c, "Aim");
  // Has the window's centre, 415 below the card's top, but is a child of the card: inside the
  // window the mask would cut off the notch, which sits above the window's upper edge.
  RectOf(aim)->SetAnchored({0.5f, 1.0f}, {230, 230}, {0, -415}, {0.5f, 0.5f});
  engine::UIImage* ring = Icon(aim, "Ring", IconKind::GlowRing, palette::kRed);
  // The ring lies over the window, so it must let taps through to the button there.
  ring->raycastTarget = false;
  RectOf(ring)->SetStretch();
  engine::UIImage* notch = Icon(aim, "Notch", IconKind::Play, palette::kRed);
  notch->raycastTarget = false;
  RectOf(notch)->SetAnchored({0.5f, 1.0f}, {70, 70}, {0, 42}, {0.5f, 0.5f});
  // The play triangle points right; a quarter turn clockwise makes it point down at the icons.
  notch->transform().SetLocalEulerAngles(glm::vec3(0.0f, 0.0f, -90.0f));

  // The won arrow, ringed with gold.
  engine::UIImage* wonIcon = Icon(c, "ArrowIcon", IconKind::ArrowPlain);
  wonIcon->raycastTarget = false;
  RectOf(wonIcon)->SetAnchored({0.5f, 1.0f}, {300, 300}, {0, -270}, {0.5f, 1.0f});
  engine::UIImage* wonGlow = Icon(wonIcon->gameObject(), "Glow", IconKind::GlowRing, {1.0f, 0.92f, 0.10f, 1.0f});
  wonGlow->raycastTarget = false;
  // Extends 60 beyond the icon on every side, so the glow is 420 wide around a 300 wide arrow.
  RectOf(wonGlow)->SetStretch(glm::vec4(-60.0f));
  // The won arrow covers the same part of the card as the rolling window, so it stays hidden until
  // the roll is decided.
  wonIcon->gameObject()->SetActive(false);

  engine::UIText* choose = Label(c, "ChooseText", "Shoot! The arrow under the aim is yours for the next level.", 52.0f);
  choose->wrap = true;
  RectOf(choose)->SetAnchored({0.5f, 1.0f}, {860, 150}, {0, -570}, {0.5f, 1.0f});
  std::array<engine::Ref<SceneObject>, 3> descriptions;
  const char* texts[3] = {"Holy light lifts every enemy it hits up into the sky.",
                          "Opens a hell portal that swallows the enemy it hits.",
                          "Calls down a dragon on the enemy it hits."};
  // The order here is holy, demonic, dragon, while the strip's legendary arrows go holy, dragon,
  // demonic. An index into one list therefore does not fit the other.
  const char* names[3] = {"HolyDescription", "DemonicDescription", "DragonDescription"};
  for (size_t i = 0; i < 3; ++i) {
    engine::UIText* d = Label(c, names[i], std::string(texts[i]) + "\nFor the next level.", 54.0f);
    d->wrap = true;
    RectOf(d)->SetAnchored({0.5f, 1.0f}, {860, 200}, {0, -640}, {0.5f, 1.0f});
    // All three texts share one place, so at most one may be active.
    d->gameObject()->SetActive(false);
    descriptions[i] = d->gameObject();
  }

  engine::UIImage* shot = Icon(c, "ShootArrow", IconKind::ArrowPlain);
  shot->raycastTarget = false;
  // Transparent until the shot; being made after the window and the aim, it flies in front of
  // them.
  shot->SetColor({1, 1, 1, 0});
  RectOf(shot)->SetAnchored({0.5f, 1.0f}, {150, 150}, {0, -340}, {0.5f, 1.0f});
  shot->transform().SetLocalEulerAngles(glm::vec3(0.0f, 0.0f, 180.0f));  // nose toward the aim

  engine::UIButton* yes = AdYesButton(c, "      SHOOT");
  Rewarded(yes);
  engine::UIButton* no = Button(c, "BtnNo", "No thanks", palette::kGrey, 54.0f);
  RectOf(no)->SetAnchored({0.5f, 0.0f}, {440, 140}, {0, 40}, {0.5f, 0.0f});
  engine::UIButton* close = Button(c, "BtnClose", "PLAY", palette::kGreen, 100.0f);
  // Covers 110 to 300 above the card's bottom and so overlaps both the shoot button and "No
  // thanks". It starts hidden, and those two have to go before it is shown.
  RectOf(close)->SetAnchored({0.5f, 0.0f}, {640, 190}, {0, 110}, {0.5f, 0.0f});
  close->gameObject()->SetActive(false);

  auto* refs = root->AddComponent<RewardArrowViewRefs>();
  refs->UIView = view;
  refs->ArrowName = title;
  refs->ArrowIcon = wonIcon;
  refs->ChooseText = choose->gameObject();
  refs->ArrowDescription = descriptions;
  // The strip's rect is what has to be moved to roll the icons; the window and the aim stand
  // still.
  refs->IconsParent = RectOf(strip);
  refs->Icons = icons;
  refs->Aim = aim;
  refs->ShootArrow = shot;
  refs->YesArea = yesArea;
  refs->BtnYes = yes;
  refs->BtnNo = no;
  refs->BtnClose = close;
  Register("rewardArrowView.YesArea", yesArea);
  Register("rewardArrowView.BtnYes", yes);
  Register("rewardArrowView.BtnNo", no);
  Register("rewardArrowView.BtnClose", close);
  return refs;
}

}  // namespace

// Creates every screen once and fills the UIFeature fields. The vibro feature may be null; the
// haptics switch is then built all the same but not attached to it.
void BuildGameScreens(SceneObject* canvas, UIFeature& ui, VibroFeature* vibro, const ScreenOptions& options) {
  // Draw order is child order: the game screens first, then the overlays, then the load screen.
  ui.moneyView = BuildMoney(canvas);
  ui.playView = BuildPlay(canvas);
  // Needs the play view made one line above.
  BuildPlayHints(*ui.playView, ui);
  ui.progressBarView = BuildProgress(canvas);
  ui.lobbyView = BuildLobby(canvas);
  ui.completeView = BuildComplete(canvas);
  ui.failView = BuildFail(canvas);
  ui.rateUsView = BuildRateUs(canvas);
  // Needs the complete view. It attaches to that view and not to the canvas, so coming after the
  // fail and rating screens does not change what it draws over.
  ui.openBar = BuildOpenBar(*ui.completeView);
  ui.upgradeArrowView = BuildUpgradeArrow(canvas);
  ui.shopView = BuildShop(canvas, options.moneyPerReward);
  ui.rewardArrowView = BuildRewardArrow(canvas);

  // Sound and haptics switches, top right, in the lobby.
  SceneObject* lobby = ui.lobbyView->gameObject();
  // Made as a child of the lobby, so the switches appear and vanish with it.
  IconSwitchRefs* sound = Switch(lobby, "SoundSwitch", IconKind::SpeakerOn, IconKind::SpeakerOff);
  RectOf(sound)->SetAnchored({1.0f, 1.0f}, {150, 150}, {-50, -60}, {1.0f, 1.0f});
  ui.audioIcon = sound;
  Register("audioIcon", sound->ButtonSwitch.get());
  IconSwitchRefs* haptics = Switch(lobby, "HapticsSwitch", IconKind::VibrationOn, IconKind::VibrationOff);
  // The sound switch ends 60 + 150 = 210 below the top, which leaves a gap of 20 between the two.
  RectOf(haptics)->SetAnchored({1.0f, 1.0f}, {150, 150}, {-50, -230}, {1.0f, 1.0f});
  if (vibro) vibro->Icon = haptics;
  Register("vibroIcon", haptics->ButtonSwitch.get());

  // Without this option the three developer button fields of UIFeature are not set here and their
  // paths are not registered.
  if (options.developerPanel) {
    SceneObject* panel = Rect(canvas, "CheatPanel");
    RectOf(panel)->SetStretch();
    engine::UIButton* prev = Button(panel, "PrevLevelButton", "<", {0.3f, 0.3f, 0.35f, 0.8f}, 60.0f);
    RectOf(prev)->SetAnchored({0.0f, 0.0f}, {kMinTouch, kMinTouch}, {20, 20}, {0.0f, 0.0f});
    engine::UIButton* next = Button(panel, "NextLevelButton", ">", {0.3f, 0.3f, 0.35f, 0.8f}, 60.0f);
    RectOf(next)->SetAnchored({1.0f, 0.0f}, {kMinTouch, kMinTouch}, {-20, 20}, {1.0f, 0.0f});
    // The ad network's mediation debugger; usable once the network has started.
    engine::UIButton* ads = Button(panel, "MediationDebuggerButton", "ADS", {0.3f, 0.3f, 0.35f, 0.8f}, 44.0f);
    // The previous-level button covers 20 to 20 + kMinTouch, so this one follows it after a gap of
    // 20.
    RectOf(ads)->SetAnchored({0.0f, 0.0f}, {kMinTouch, kMinTouch}, {40 + kMinTouch, 20}, {0.0f, 0.0f});
    ui.MediationDebuggerButton = ads->gameObject();
    Register("MediationDebuggerButton", ads);
    ui.PrevLevelButton = prev->gameObject();
    ui.NextLevelButton = next->gameObject();
    Register("PrevLevelButton", prev);
    Register("NextLevelButton", next);
  }

  // Swallows every tap around an advertisement.
  engine::UIImage* block = Panel(canvas, "AdsClickBlockPanel", {0, 0, 0, 0.01f}, engine::UIImageShape::Rect);
  RectOf(block)->SetStretch();
  // Starts inactive, as it would otherwise take the taps meant for every screen built before it.
  block->gameObject()->SetActive(false);
  ui.AdsClickBlockPanel = block->gameObject();

  // Comes after the tap blocker, so the load screen and its retry button lie above it. The ad card
  // that follows is not stored in UIFeature, because it registers itself as the ad display when it
  // awakes.
  ui.levelLoadView = BuildLevelLoad(canvas);
  // Over everything, the load screen too: a full-screen ad.
  BuildAdCard(canvas);
}

}  // namespace content::ui
