/*
 * Builds the bow shop in two halves: BuildShop makes the flat screen, and BuildShopStage makes a
 * small 3D stage whose camera draws into the texture shown on that screen. BuildShop has to run
 * first, because the stage puts its texture into the PreviewImage of the refs that BuildShop
 * returns. Prices and names start as placeholders and the parts that depend on a bow's state start
 * hidden; nothing here reads what the player owns or can afford.
 */
#include "content/ui/ShopScreen.h"

#include <string>

#include "content/ui/UiKit.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/UICanvasGroup.h"
#include "engine/ui/UiPathRegistry.h"
#include "game/core/ShopFeature.h"
#include "game/economy/ShopStandTurn.h"
#include "game/economy/ShopViewRefs.h"
#include "game/services/RewardedButtonRefs.h"

namespace content::ui {
namespace {

using engine::FontStyle;
using engine::IconKind;
using engine::SceneObject;
using engine::TextAlign;

constexpr glm::vec4 kBackdrop{0.07f, 0.09f, 0.15f, 1.0f};  // opaque: the world is not drawn under it
// Used both as the picture's colour before there is a texture and as the texture's clear colour,
// so the backdrop does not change when the camera takes over.
constexpr glm::vec4 kStage{0.16f, 0.20f, 0.32f, 1.0f};     // the preview's backdrop
// The preview texture, of the picture's aspect; a little under its size on a 720 x 1280 window.
constexpr int kPreviewWidth = 512;
// 512 / 320 and 960 / 600 are both 1.6. Change one side, or the preview frame in BuildShop,
// without the other and the bow looks stretched.
constexpr int kPreviewHeight = 320;  // shown at 960 x 600 reference (640 x 400 pixels there)
// Far below every level: no level camera (1000 m far plane) sees the stage.
constexpr glm::vec3 kStagePosition{0.0f, -3000.0f, 0.0f};

// Takes any component and registers the object it sits on. The component is dereferenced, so it
// must not be null.
void Register(const std::string& path, engine::Component* c) {
  engine::UiPathRegistry::Register(path, c->gameObject());
}

// White display text with a shadow, for use on coloured buttons and tiles. It is left-aligned
// unless told otherwise, because most captions here follow an icon.
engine::UIText* Caption(SceneObject* parent, const std::string& name, const std::string& text, float size,
                        TextAlign align = TextAlign::MiddleLeft) {
  engine::UIText* t = Label(parent, name, text, size, FontStyle::Display, palette::kWhite, align);
  t->shadow = true;
  return t;
}

// Makes one bow tile with the parts for all its states at once; the returned refs let the state be
// switched later without rebuilding anything. The index decides the place in the grid, the object
// name and the registry path, while the type only labels the bow.
ShopButtonRefs* BuildTile(SceneObject* grid, int index, EnumBowType type) {
  const int column = index % 3, row = index / 3;
  engine::UIImage* back =
      Panel(grid, "Item" + std::to_string(index), palette::kPanel, engine::UIImageShape::RoundedRect, 40.0f);
  // Steps of 310 leave 30 between 280 wide tiles. Index 5 is column 2, row 1, so it lands at (310,
  // -310); index 0 lands at (-310, 0).
  RectOf(back)->SetAnchored({0.5f, 1.0f}, {280, 280},
                            {static_cast<float>((column - 1) * 310), -static_cast<float>(row * 310)}, {0.5f, 1.0f});
  auto* button = back->gameObject()->AddComponent<engine::UIButton>();
  SceneObject* t = back->gameObject();
  engine::UIImage* icon = Icon(t, "BowIcon", IconKind::ArrowPlain);
  icon->raycastTarget = false;
  RectOf(icon)->SetAnchored({0.5f, 0.5f}, {175, 175}, {0, 28});
  engine::UIImage* costIcon = Icon(t, "CostIcon", IconKind::Coin);
  costIcon->raycastTarget = false;
  RectOf(costIcon)->SetAnchored({0.5f, 0.0f}, {54, 54}, {-72, 20}, {0.5f, 0.0f});
  engine::UIText* cost = Caption(t, "BowCostText", "0", 50.0f);
  // Pivoted on its left edge at -40, just right of the coin, which ends at -45. A longer price
  // therefore grows to the right and does not run into the coin.
  RectOf(cost)->SetAnchored({0.5f, 0.0f}, {170, 60}, {-40, 17}, {0.0f, 0.0f});
  engine::UIText* state = Caption(t, "State", "", 40.0f, TextAlign::MiddleCenter);
  // Lies over the coin and the price, so the state text is meant to replace them, not to show
  // beside them. It starts hidden and the price starts visible.
  RectOf(state)->SetAnchored({0.5f, 0.0f}, {250, 56}, {0, 18}, {0.5f, 0.0f});
  state->gameObject()->SetActive(false);
  // Affordable: a green check in the corner. Locked: a padlock.
  engine::UIImage* can = Panel(t, "AvaliableToBuy", palette::kGreen, engine::UIImageShape::Circle);
  can->raycastTarget = false;
  RectOf(can)->SetAnchored({1.0f, 1.0f}, {70, 70}, {-12, -12}, {1.0f, 1.0f});
  engine::UIImage* check = Icon(can->gameObject(), "Check", IconKind::Check);
  check->raycastTarget = false;
  RectOf(check)->SetStretch(glm::vec4(12.0f));
  can->gameObject()->SetActive(false);
  // Shares the corner with the green check. The check is switched off above and the lock is not,
  // so a fresh tile looks locked until its state is set.
  engine::UIImage* lock = Icon(t, "Lock", IconKind::Lock, palette::kGrey);
  lock->raycastTarget = false;
  RectOf(lock)->SetAnchored({1.0f, 1.0f}, {64, 64}, {-16, -16}, {1.0f, 1.0f});
  // The bow on the stand: a gold bar under its tile.
  engine::UIImage* shown = Panel(t, "OnStand", palette::kGold, engine::UIImageShape::RoundedRect, 8.0f);
  shown->raycastTarget = false;
  // Hangs from 10 to 24 below the tile, which fits in the 30 gap between the rows without touching
  // the next tile.
  RectOf(shown)->SetAnchored({0.5f, 0.0f}, {220, 14}, {0, -24}, {0.5f, 0.0f});
  shown->gameObject()->SetActive(false);

  auto* refs = t->AddComponent<ShopButtonRefs>();
  refs->BowType = type;
  refs->Button = button;
  refs->BowIcon = icon;
  refs->BowCostText = cost;
  refs->BackGround = back;
  refs->AvaliableToBuyIcon = can->gameObject();
  refs->StateText = state;
  refs->CostIcon = costIcon;
  refs->LockIcon = lock->gameObject();
  refs->PreviewedFrame = shown->gameObject();
  // Both pictures are stored so that the one cost icon can show either a coin or an ad, whichever
  // way the bow is paid for.
  refs->MoneyCostImage = engine::Icons::Get(IconKind::Coin);
  refs->RewardCostImage = engine::Icons::Get(IconKind::AdVideo);
  // Background tints, one for each state of the tile. They are only stored here; the panel keeps
  // its palette colour until one is applied.
  refs->SelectedColor = {0.20f, 0.52f, 0.30f, 1.0f};
  refs->OwnedColor = {0.20f, 0.34f, 0.58f, 1.0f};
  refs->ForSaleColor = {0.27f, 0.31f, 0.45f, 1.0f};
  refs->LockedColor = {0.14f, 0.16f, 0.23f, 1.0f};
  Register("shopView.ItemButtons[" + std::to_string(index) + "]", button);
  return refs;
}

}  // namespace

// Builds the whole screen and returns the refs that sit on its root. The picture is still a plain
// colour at this point; BuildShopStage gives it the camera's texture.
ShopViewRefs* BuildShop(SceneObject* canvas, int moneyPerReward) {
  engine::UIView* view = View(canvas, "ShopView");
  SceneObject* root = view->gameObject();
  engine::UIImage* backdrop = Panel(root, "Backdrop", kBackdrop, engine::UIImageShape::Rect);
  RectOf(backdrop)->SetStretch();  // also swallows every tap meant for the lobby under it

  // Top: the balance and the close button; under them the title and the extra-money ad.
  engine::UIText* money = MoneyPill(root, "Balance").money;
  engine::UIButton* close = IconButton(root, "ShopCloseButton", IconKind::Cross, palette::kRed, 150.0f);
  RectOf(close)->SetAnchored({1.0f, 1.0f}, {150, 150}, {-50, -40}, {1.0f, 1.0f});
  engine::UIText* title =
      Label(root, "Title", "BOW SHOP", 96.0f, FontStyle::Display, palette::kGold, TextAlign::MiddleLeft);
  title->outline = true;
  title->outlineColor = palette::kInk;
  RectOf(title)->SetAnchored({0.0f, 1.0f}, {560, 140}, {50, -200}, {0.0f, 1.0f});
  // The button's own caption is empty because an ad icon, the amount and a coin are laid out on it
  // by hand. The same is done for the buy buttons below.
  engine::UIButton* extra = Button(root, "ExtraMoneyButton", "", palette::kGreen, 64.0f);
  RectOf(extra)->SetAnchored({1.0f, 1.0f}, {400, 140}, {-50, -200}, {1.0f, 1.0f});
  engine::UIImage* extraAd = Icon(extra->gameObject(), "AdIcon", IconKind::AdVideo);
  extraAd->raycastTarget = false;
  RectOf(extraAd)->SetAnchored({0.0f, 0.5f}, {96, 96}, {24, 4}, {0.0f, 0.5f});
  engine::UIText* extraText = Caption(extra->gameObject(), "Reward", "+" + std::to_string(moneyPerReward), 64.0f);
  // The left inset of 130 clears the ad icon, which ends at 24 + 96 = 120.
  RectOf(extraText)->SetStretch({130, 20, 74, 6});
  engine::UIImage* extraCoin = Icon(extra->gameObject(), "Coin", IconKind::Coin);
  extraCoin->raycastTarget = false;
  RectOf(extraCoin)->SetAnchored({1.0f, 0.5f}, {64, 64}, {-20, 4}, {1.0f, 0.5f});
  Rewarded(extra);

  // The stand: the shop camera's picture in a thin gold border, the bow's name over it. Nothing is
  // drawn under the picture: on a software rasteriser every pixel drawn twice shows in the frame
  // rate.
  SceneObject* frame = Rect(root, "PreviewFrame");
  RectOf(frame)->SetAnchored({0.5f, 1.0f}, {980, 620}, {0, -350}, {0.5f, 1.0f});
  engine::UIImage* preview = Panel(frame, "Preview", palette::kWhite, engine::UIImageShape::Rect);
  preview->raycastTarget = false;
  RectOf(preview)->SetStretch(glm::vec4(10.0f));
  preview->SetColor(kStage);  // headless, or before the first frame: the stage colour
  // Insets that leave 10 thick strips of the 980 x 620 frame: 620 - 610 for the two long ones and
  // 980 - 970 for the two short ones. The short strips also stop 10 from each end, so no corner is
  // drawn twice, and the picture's own inset of 10 keeps it clear of all four.
  const glm::vec4 edges[4] = {{0, 0, 0, 610}, {0, 610, 0, 0}, {0, 10, 970, 10}, {970, 10, 0, 10}};
  for (int i = 0; i < 4; ++i) {
    engine::UIImage* edge = Panel(frame, "Edge" + std::to_string(i), palette::kGold, engine::UIImageShape::Rect);
    edge->raycastTarget = false;
    RectOf(edge)->SetStretch(edges[i]);
  }
  engine::UIText* name = Label(frame, "BowName", "", 72.0f, FontStyle::Display, palette::kWhite);
  name->shadow = true;
  RectOf(name)->SetAnchored({0.5f, 1.0f}, {900, 100}, {0, -22}, {0.5f, 1.0f});

  // One of these under the stand, by the bow's state.
  SceneObject* buy = Rect(root, "BuyArea");
  // Spans 775 to 935 from the bottom, just above the tiles, which end at 170 + 590 = 760.
  RectOf(buy)->SetAnchored({0.5f, 0.0f}, {640, 160}, {0, 775}, {0.5f, 0.0f});
  engine::UIButton* moneyBuy = Button(buy, "MoneyBuyButton", "", palette::kGreen, 72.0f);
  // All three buttons fill the same area and start hidden. At most one may be active at a time, or
  // they cover each other and the top one takes the taps.
  RectOf(moneyBuy)->SetStretch();
  engine::UIText* buyWord = Caption(moneyBuy->gameObject(), "Caption", "BUY", 80.0f);
  RectOf(buyWord)->SetAnchored({0.0f, 0.5f}, {220, 150}, {50, 4}, {0.0f, 0.5f});
  engine::UIImage* buyCoin = Icon(moneyBuy->gameObject(), "Coin", IconKind::Coin);
  buyCoin->raycastTarget = false;
  RectOf(buyCoin)->SetAnchored({0.0f, 0.5f}, {96, 96}, {290, 4}, {0.0f, 0.5f});
  engine::UIText* moneyCost = Caption(moneyBuy->gameObject(), "ItemCost", "0", 80.0f);
  // The row adds up to the button's 640: caption 50 to 270, coin 290 to 386, price 400 to 640. A
  // wider part needs the others moved.
  RectOf(moneyCost)->SetAnchored({0.0f, 0.5f}, {240, 150}, {400, 4}, {0.0f, 0.5f});
  auto* moneyRefs = moneyBuy->gameObject()->AddComponent<MoneyBuyButtonRefs>();
  moneyRefs->Button = moneyBuy;
  moneyRefs->ItemCost = moneyCost;
  // Only the money button gets a canvas group, so it can be dimmed or blocked as a whole, icon and
  // texts included.
  moneyRefs->CanvasGroup = moneyBuy->gameObject()->AddComponent<engine::UICanvasGroup>();
  moneyBuy->gameObject()->SetActive(false);

  engine::UIButton* rewardBuy = Button(buy, "RewardBuyButton", "", palette::kGreen, 72.0f);
  RectOf(rewardBuy)->SetStretch();
  engine::UIText* take = Caption(rewardBuy->gameObject(), "ItemCost", "TAKE IT", 84.0f, TextAlign::MiddleCenter);
  RectOf(take)->SetStretch({24, 20, 24, 6});
  auto* rewardBuyRefs = rewardBuy->gameObject()->AddComponent<RewardBuyButtonRefs>();
  rewardBuyRefs->Button = rewardBuy;
  rewardBuyRefs->ItemCost = take;
  rewardBuy->gameObject()->SetActive(false);

  engine::UIButton* watch = Button(buy, "RewardWatchButton", "", palette::kBlue, 72.0f);
  RectOf(watch)->SetStretch();
  engine::UIImage* watchAd = Icon(watch->gameObject(), "AdIcon", IconKind::AdVideo);
  watchAd->raycastTarget = false;
  RectOf(watchAd)->SetAnchored({0.0f, 0.5f}, {110, 110}, {40, 4}, {0.0f, 0.5f});
  engine::UIText* watchWord = Caption(watch->gameObject(), "Caption", "WATCH", 72.0f);
  RectOf(watchWord)->SetAnchored({0.0f, 0.5f}, {260, 150}, {170, 4}, {0.0f, 0.5f});
  engine::UIText* watched = Caption(watch->gameObject(), "ItemCost", "0/0", 80.0f);
  RectOf(watched)->SetAnchored({1.0f, 0.5f}, {190, 150}, {-40, 4}, {1.0f, 0.5f});
  // Set to the right so the count keeps its distance from the button's edge when it gains digits,
  // as from 0/0 to 10/10.
  watched->alignment = TextAlign::MiddleRight;
  auto* watchRefs = watch->gameObject()->AddComponent<RewardBuyButtonRefs>();
  watchRefs->Button = watch;
  watchRefs->ItemCost = watched;
  Rewarded(watch);
  watch->gameObject()->SetActive(false);

  // A tile per bow, three to a row.
  SceneObject* grid = Rect(root, "Items");
  // Exactly three columns and two rows: 3 x 280 + 2 x 30 = 900 wide, 2 x 280 + 30 = 590 high. A
  // seventh bow would start a third row below this area.
  RectOf(grid)->SetAnchored({0.5f, 0.0f}, {900, 590}, {0, 170}, {0.5f, 0.0f});
  auto* refs = root->AddComponent<ShopViewRefs>();
  // The order here is the order on screen and in ItemButtons, so moving an entry also changes
  // which bow a path such as "shopView.ItemButtons[2]" presses (now Ghost). The loop's 6 must
  // match the number of entries.
  const EnumBowType types[] = {EnumBowType::Default, EnumBowType::Elven,      EnumBowType::Ghost,
                               EnumBowType::Oak,     EnumBowType::RoyalGuard, EnumBowType::Composite};
  for (int i = 0; i < 6; ++i) refs->ItemButtons.emplace_back(BuildTile(grid, i, types[i]));

  refs->UIView = view;
  refs->ShopCloseButton = close;
  refs->BowName = name;
  refs->ExtraMoneyButton = extra;
  refs->MoneyBuyButton = moneyRefs;
  refs->RewardBuyButton = rewardBuyRefs;
  refs->RewardWatchButton = watchRefs;
  refs->PreviewImage = preview;
  refs->MoneyText = money;
  Register("shopView.ShopCloseButton", close);
  Register("shopView.ExtraMoneyButton", extra);
  Register("shopView.MoneyBuyButton", moneyBuy);
  Register("shopView.RewardBuyButton", rewardBuy);
  Register("shopView.RewardWatchButton", watch);
  return refs;
}

// Sets up the 3D side and hands the camera object and the spawn transform to the shop. Everything
// hangs under the camera object, so the stage moves with it and is switched on and off with it.
void BuildShopStage(SceneObject* world, ShopFeature& shop, ShopViewRefs& view) {
  SceneObject* cameraObject = world->AddChild("ShopItemsCamera");
  cameraObject->transform().SetPosition(kStagePosition);
  cameraObject->transform().SetLocalEulerAngles({8.0f, 0.0f, 0.0f});  // looking a little down at the stand
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  // Keeps this camera from being taken for the one that draws the level; it only feeds the preview
  // texture.
  camera->isMain = false;
  camera->fieldOfView = 32.0f;
  camera->nearClipPlane = 0.1f;
  // The stand is 2 in front of the camera, so 8 is enough to hold the bow at any turn.
  camera->farClipPlane = 8.0f;
  const uint32_t texture = engine::RenderTexture::Create("shop-preview", kPreviewWidth, kPreviewHeight);
  engine::RenderTexture::SetClearColor(texture, kStage);
  camera->targetTexture = texture;
  // Without a picture the stage is still built and the camera still has its texture; only the
  // display is skipped.
  if (engine::UIImage* image = view.PreviewImage.get()) {
    image->image = texture;
    // The stage colour set in BuildShop would tint the texture, so it goes back to white.
    image->SetColor(palette::kWhite);
  }
  // In front of the camera: a plinth, and the turning pivot the bow stands on. The spawn point
  // sits so that the preview pose puts the bow's grip on the pivot's axis.
  SceneObject* stand = cameraObject->AddChild("Stand");
  stand->transform().SetLocalPosition({0.0f, -0.45f, 2.0f});
  stand->transform().SetLocalEulerAngles({-8.0f, 0.0f, 0.0f});  // upright in the world
  SceneObject* plinth = stand->AddChild("Plinth");
  // The flattening scale sits on the plinth itself, a sibling of the pivot, so it does not squash
  // the bow.
  plinth->transform().SetLocalScale({0.55f, 0.05f, 0.55f});
  plinth->AddComponent<engine::MeshRenderer>(engine::Mesh::Cylinder(),
                                             engine::Material::Create("shop-plinth", {0.82f, 0.66f, 0.28f, 1}));
  SceneObject* base = stand->AddChild("Base");
  base->transform().SetLocalPosition({0.0f, -0.12f, 0.0f});
  base->transform().SetLocalScale({0.66f, 0.08f, 0.66f});
  base->AddComponent<engine::MeshRenderer>(engine::Mesh::Cylinder(),
                                           engine::Material::Create("shop-base", {0.28f, 0.24f, 0.34f, 1}));
  SceneObject* pivot = stand->AddChild("Turn");
  pivot->transform().SetLocalPosition({0.0f, 0.5f, 0.0f});
  pivot->AddComponent<ShopStandTurn>();
  SceneObject* spawn = pivot->AddChild("ItemSpawn");
  // Offset from the pivot's axis to make up for where the grip lies in the preview pose. If that
  // pose changes, this must change too, or the bow swings round in a circle instead of turning on
  // the spot.
  spawn->transform().SetLocalPosition({0.108f, 0.26f, -0.395f});
  cameraObject->SetActive(false);  // the shop opens it
  shop.ShopItemsCamera = cameraObject;
  // A plain pointer into the spawn object, valid only as long as the stage exists.
  shop.ItemSpawnTransform = &spawn->transform();
}

}  // namespace content::ui
