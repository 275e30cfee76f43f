#include "app/AutoplayBot.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <utility>

#include "content/ui/AdCard.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UiPathRegistry.h"
#include "game/core/AdsFeature.h"
#include "game/core/ArrowFeature.h"
#include "game/core/BossFeature.h"
#include "game/core/BowFeature.h"
#include "game/core/EnemyFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/PlayerFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/ShopFeature.h"
#include "game/core/SpriteTapCatcher.h"
#include "game/core/TutorialFeature.h"
#include "game/core/UIFeature.h"
#include "game/economy/RewardArrowLogic.h"
#include "game/economy/RewardArrowViewRefs.h"
#include "game/economy/ShootGameLogic.h"
#include "game/economy/ShopViewRefs.h"
#include "game/economy/UpgradeArrowViewRefs.h"
#include "game/enemy/BossRefs.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/EnemySettings.h"
#include "game/enemy/EnemyStageRefs.h"
#include "game/enemy/Ragdoll.h"
#include "game/enemy/RagdollPartRefs.h"
#include "game/env/ExplodeObjectsLogic.h"
#include "game/env/ExplosionRefs.h"
#include "game/env/WaterRefs.h"
#include "game/level/LevelRefs.h"
#include "game/level/PlayViewRefs.h"
#include "game/level/PlayerRefs.h"
#include "game/weapon/ArrowRefs.h"
#include "game/weapon/ArrowSelectButtonRefs.h"
#include "game/weapon/ArrowSettings.h"
#include "game/weapon/BowSettings.h"

namespace app {
namespace {

// A player's pace, in unscaled seconds.
constexpr double kReactionMin = 0.25;  // from the bow being loaded to the tap
constexpr double kReactionMax = 0.45;
constexpr double kButtonMin = 0.6;  // from a screen appearing to pressing its button
constexpr double kButtonMax = 1.0;
constexpr double kRetryClick = 0.5;    // a refused click (a button still animating in) is tried again after this
constexpr double kStandingWait = 3.0;  // seconds without a walker before standing enemies are shot
constexpr double kNoAdPatience = 6.0;  // the legendary strip waits this long for a rewarded ad
// How far inside its band the strip must stand for the bot's shot (canvas units): the strip
// rolls 4.2 units a frame, and the click lands a frame later.
constexpr float kStripMargin = 40.0f;
// The bow turns for 0.1 s before the arrow leaves, and the arrow turns for another 0.1 s in flight.
constexpr float kReleaseDelay = 0.15f;
constexpr float kMaxLead = 3.0f;         // seconds; beyond this the estimate is not worth trusting
constexpr float kLandingMargin = 0.25f;  // scaled seconds after the expected landing

const char* PartName(RagdollPartType part) {
  switch (part) {
    case RagdollPartType::Head:
      return "Head";
    case RagdollPartType::Chest:
      return "Chest";
    case RagdollPartType::Arm:
      return "Arm";
    case RagdollPartType::Foot:
      return "Foot";
    default:
      return "Other";
  }
}

double Now() {
  return engine::Time::unscaledTime;
}

}  // namespace

AutoplayBot::AutoplayBot(engine::Scene& scene, uint64_t seed) : scene_(scene), rng_(seed) {
  inFlight_.reserve(32);  // the shots in the air at once: room from the start, not at a fight's busiest
}

double AutoplayBot::Delay(double lo, double hi) {
  return std::uniform_real_distribution<double>(lo, hi)(rng_);
}

glm::vec3 AutoplayBot::ArrowStart(const engine::Camera& camera) const {
  ArrowFeature* arrows = arrows_.get();
  BowFeature* bow = bow_.get();
  if (arrows && arrows->loadedArrow) return arrows->loadedArrow->transform().position();
  if (bow && bow->bowTransform) return bow->bowTransform->position();
  return camera.transform().position();
}

glm::vec3 AutoplayBot::WalkVelocity(const engine::Transform& walker) const {
  EnemyFeature* enemies = enemies_.get();
  if (!enemies || !enemies->Settings) return glm::vec3(0.0f);
  glm::vec3 f = walker.forward();
  f.y = 0.0f;
  if (glm::length(f) > 1e-4f) return glm::normalize(f) * enemies->Settings->MoveSpeed;
  return glm::vec3(0.0f);
}

bool AutoplayBot::ReadyToTap() {
  if (!bow_->isLoaded) {
    waitingForLoad_ = true;
    return false;
  }
  if (waitingForLoad_) {
    // The arrow is nocked: a player takes a moment before the next tap.
    waitingForLoad_ = false;
    nextActionAt_ = std::max(nextActionAt_, Now() + Delay(kReactionMin, kReactionMax));
  }
  return Now() >= nextActionAt_;
}

bool AutoplayBot::ParsePart(const std::string& name, RagdollPartType& out) {
  static const std::pair<const char*, RagdollPartType> kParts[] = {{"Head", RagdollPartType::Head},
                                                                   {"Chest", RagdollPartType::Chest},
                                                                   {"Arm", RagdollPartType::Arm},
                                                                   {"Foot", RagdollPartType::Foot}};
  for (const auto& [n, t] : kParts)
    if (name == n) {
      out = t;
      return true;
    }
  return false;
}

EnemyRefs* AutoplayBot::LivingEnemy(engine::Scene& scene, int index, int* livingCount) {
  return LivingEnemy(scene.Find<EnemyFeature>(), index, livingCount);
}

EnemyRefs* AutoplayBot::LivingEnemy(EnemyFeature* feature, int index, int* livingCount) {
  int living = 0;
  EnemyRefs* found = nullptr;
  if (feature && feature->stage >= 0 && feature->stage < static_cast<int>(feature->stagesList.size())) {
    if (EnemyStageRefs* stage = feature->stagesList[static_cast<size_t>(feature->stage)].get()) {
      for (auto& ref : stage->enemies) {
        EnemyRefs* e = ref.get();
        if (!e || !e->isAlive() || !e->gameObject()->activeInHierarchy()) continue;
        if (living == index) found = e;
        ++living;
      }
    }
  }
  if (livingCount) *livingCount = living;
  return found;
}

void AutoplayBot::LivingEnemies(EnemyFeature* feature, std::vector<EnemyRefs*>& out) {
  out.clear();
  if (!feature || feature->stage < 0 || feature->stage >= static_cast<int>(feature->stagesList.size())) return;
  EnemyStageRefs* stage = feature->stagesList[static_cast<size_t>(feature->stage)].get();
  if (!stage) return;
  for (auto& ref : stage->enemies) {
    EnemyRefs* e = ref.get();
    if (e && e->isAlive() && e->gameObject()->activeInHierarchy()) out.push_back(e);
  }
}

glm::vec3 AutoplayBot::PartPosition(EnemyRefs& enemy, RagdollPartType part) {
  if (Ragdoll* ragdoll = enemy.ragdoll.get()) {
    for (auto& ref : ragdoll->Parts) {
      RagdollPartRefs* p = ref.get();
      if (p && p->PartType == part) return p->transform().position();
    }
  }
  return enemy.transform().position() + glm::vec3(0.0f, 1.0f, 0.0f);
}

std::string AutoplayBot::Describe(const LevelResult& r) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "level %d: %s in %.1f s, %d shot%s", r.level, r.won ? "won" : "lost", r.seconds,
                r.shots, r.shots == 1 ? "" : "s");
  return buf;
}

std::string AutoplayBot::Summary(const std::vector<LevelResult>& results) {
  int won = 0, shots = 0;
  double seconds = 0.0;
  for (const LevelResult& r : results) {
    won += r.won ? 1 : 0;
    shots += r.shots;
    seconds += r.seconds;
  }
  char buf[160];
  std::snprintf(buf, sizeof buf, "autoplay: %zu level%s, %d won, %d lost, %.1f s, %d shots", results.size(),
                results.size() == 1 ? "" : "s", won, static_cast<int>(results.size()) - won, seconds, shots);
  return buf;
}

bool AutoplayBot::TryClick(const std::string& path) {
  std::string error;
  if (engine::UiPathRegistry::Click(path, error)) return true;
  nextActionAt_ = Now() + kRetryClick;
  return false;
}

void AutoplayBot::OnStateChange(EnumLevelState from, EnumLevelState to) {
  if (to == EnumLevelState::Running && from != EnumLevelState::Running) {
    runStartedAt_ = Now();
    shots_ = 0;
    target_ = nullptr;
    inFlight_.clear();
    switchedSinceShot_ = false;
    waitingForLoad_ = true;
    SaveAndLoadDataFeature* save = save_.get();
    levelAtStart_ = save ? save->data.LevelNumber() : 0;
    bossShots_.clear();
    bossTarget_ = nullptr;
    bossLift_ = 0.0f;
    tutorialInRun_ = false;
    lastWalkerAt_ = Now();
  }
  const bool ended = to == EnumLevelState::LevelComplete || to == EnumLevelState::LevelFailed;
  if (ended && from == EnumLevelState::Running) {
    LevelResult r;
    r.level = levelAtStart_;
    r.won = to == EnumLevelState::LevelComplete;
    r.seconds = Now() - runStartedAt_;
    r.shots = shots_;
    results_.push_back(r);
    if (onLevelEnd) onLevelEnd(results_.back());
  }
  // Every new screen is looked at before its button is pressed.
  nextActionAt_ = Now() + Delay(kButtonMin, kButtonMax);
}

bool AutoplayBot::FindFeatures() {
  if (level_ && bow_ && arrows_ && enemies_) return true;
  level_ = scene_.Find<LevelFeature>();
  bow_ = scene_.Find<BowFeature>();
  arrows_ = scene_.Find<ArrowFeature>();
  enemies_ = scene_.Find<EnemyFeature>();
  save_ = scene_.Find<SaveAndLoadDataFeature>();
  ui_ = scene_.Find<UIFeature>();
  bosses_ = scene_.Find<BossFeature>();
  adCard_ = scene_.Find<content::ui::AdCard>();
  shootGame_ = scene_.Find<ShootGameLogic>();
  rewardArrow_ = scene_.Find<RewardArrowLogic>();
  ads_ = scene_.Find<AdsFeature>();
  tutorial_ = scene_.Find<TutorialFeature>();
  players_ = scene_.Find<PlayerFeature>();
  return level_ && bow_ && arrows_ && enemies_;
}

engine::SceneObject* AutoplayBot::HandlerAt(glm::vec2 tap) {
  engine::UISystem& ui = scene_.System<engine::UISystem>();
  if (!uiLaidOut_) {
    ui.LayoutIfChanged();
    uiLaidOut_ = true;
  }
  return ui.HandlerAtAsLaidOut(tap);
}

void AutoplayBot::Update() {
  uiLaidOut_ = false;
  if (!FindFeatures()) return;
  LevelFeature* level = level_.get();
  if (level->state != lastState_) {
    OnStateChange(lastState_, level->state);
    lastState_ = level->state;
  }
  // An ad covers everything, the rate-us prompt the screens.
  if (UpdateAd()) return;
  // The rate-us prompt covers the screens; the bot closes it, as a player in a hurry would.
  if (UIFeature* ui = ui_.get(); ui && ui->rateUsView && ui->rateUsView->View && ui->rateUsView->View->IsShown()) {
    if (Now() >= nextActionAt_) TryClick("rateUsView.BtnClose");
    return;
  }
  switch (level->state) {
    case EnumLevelState::Lobby:
      UpdateLobby();
      break;
    case EnumLevelState::Running:
      UpdateRunning();
      break;
    case EnumLevelState::LevelComplete:
      UpdateEnd(true);
      break;
    case EnumLevelState::LevelFailed:
      UpdateEnd(false);
      break;
    default:
      break;
  }
}

bool AutoplayBot::UpdateAd() {
  content::ui::AdCard* card = adCard_.get();
  if (!card || !card->isOpen()) return false;
  const engine::AdShowing& ad = card->ad();
  const bool done = ad.format != engine::AdFormat::Rewarded || ad.rewardEarned;
  if (Now() >= nextActionAt_ && ad.closable() && done) TryClick("adCard.CloseButton");
  return true;
}

void AutoplayBot::UpdateLobby() {
  if (!level_->level || Now() < nextActionAt_) return;  // the level is still being built
  if (UpdateRewardArrow()) return;
  if (UpdateShop()) return;
  TryClick("lobbyView.StartButton");
}

int AutoplayBot::NextBowToBuy() const {
  UIFeature* ui = ui_.get();
  ShopViewRefs* shop = ui ? ui->shopView.get() : nullptr;
  SaveAndLoadDataFeature* save = save_.get();
  if (!shop || !save) return -1;
  const StoredData& data = save->data;
  int best = -1, bestCost = 0;
  for (size_t i = 0; i < shop->ItemButtons.size(); ++i) {
    const ShopButtonRefs* item = shop->ItemButtons[i].get();
    const BowRefs* bow = item ? item->BowRefs.get() : nullptr;
    if (!bow || bow->isRewarded || bow->Cost < 0) continue;
    if (std::find(data.buyedBows.begin(), data.buyedBows.end(), bow->Type) != data.buyedBows.end()) continue;
    if (best < 0 || bow->Cost < bestCost) {
      best = static_cast<int>(i);
      bestCost = bow->Cost;
    }
  }
  return best >= 0 && data.earnerdMoneyCount >= bestCost ? best : -1;
}

bool AutoplayBot::UpdateShop() {
  UIFeature* ui = ui_.get();
  ShopViewRefs* shop = ui ? ui->shopView.get() : nullptr;
  SaveAndLoadDataFeature* save = save_.get();
  if (!shop || !shop->UIView || !save) return false;
  const int level = save->data.LevelNumber();
  const int next = NextBowToBuy();
  if (!shop->UIView->IsShown()) {
    if (next < 0 || shopVisitLevel_ == level) return false;
    engine::SceneObject* button = engine::UiPathRegistry::Find("lobbyView.ShopButton");
    if (!button || !button->activeInHierarchy()) return false;
    shopVisitLevel_ = level;
    if (TryClick("lobbyView.ShopButton")) nextActionAt_ = Now() + Delay(kButtonMin, kButtonMax);
    return true;
  }
  if (next < 0) {  // nothing (more) to buy: back to the lobby
    if (TryClick("shopView.ShopCloseButton")) nextActionAt_ = Now() + Delay(kButtonMin, kButtonMax);
    return true;
  }
  const ShopButtonRefs* item = shop->ItemButtons[static_cast<size_t>(next)].get();
  ShopFeature* hub = scene_.Find<ShopFeature>();
  const BowRefs* shown = hub ? hub->ItemObject.get() : nullptr;
  if (!shown || shown->Type != item->BowType) {
    if (TryClick("shopView.ItemButtons[" + std::to_string(next) + "]"))
      nextActionAt_ = Now() + Delay(kButtonMin, kButtonMax);
    return true;
  }
  const int price = item->BowRefs->Cost;
  const int balance = save->data.earnerdMoneyCount;
  const std::string name = item->BowRefs->Name;
  if (TryClick("shopView.MoneyBuyButton")) {
    nextActionAt_ = Now() + Delay(kButtonMin, kButtonMax);
    if (engine::Trace::enabled())
      engine::Trace::Emit("bot", engine::OrderedJson{{"action", "buy_bow"},
                                                     {"why", "the balance of " + std::to_string(balance) +
                                                                 " covers the cheapest bow not owned"},
                                                     {"price", price},
                                                     {"bow", name},
                                                     {"level", level}});
  }
  return true;
}

namespace {
void EmitAction(const char* action, const std::string& why, engine::OrderedJson extra = engine::OrderedJson::object()) {
  if (!engine::Trace::enabled()) return;
  engine::OrderedJson record{{"action", action}, {"why", why}};
  for (auto& [key, value] : extra.items()) record[key] = value;
  engine::Trace::Emit("bot", std::move(record));
}
}  // namespace

bool AutoplayBot::UpdateRewardArrow() {
  UIFeature* ui = ui_.get();
  RewardArrowViewRefs* view = ui ? ui->rewardArrowView.get() : nullptr;
  RewardArrowLogic* logic = rewardArrow_.get();
  if (!view || !logic || !view->UIView || !view->UIView->IsShown()) {
    rewardArrowSeenAt_ = -1.0;
    return false;
  }
  if (rewardArrowSeenAt_ < 0.0) {
    // A new screen: looked at before anything is pressed.
    rewardArrowSeenAt_ = Now();
    nextActionAt_ = std::max(nextActionAt_, Now() + Delay(kButtonMin, kButtonMax));
    return true;
  }
  if (Now() < nextActionAt_) return true;
  // Won: play the level with it.
  if (view->BtnClose && view->BtnClose->gameObject()->activeInHierarchy()) {
    if (TryClick("rewardArrowView.BtnClose"))
      EmitAction("legendary_play", "the legendary arrow is on the bow for this level");
    return true;
  }
  if (!logic->isRolle) return true;  // the shot is on its way, or its ad plays
  AdsFeature* ads = ads_.get();
  if (!ads || !ads->isRewardReady) {
    // No ad to pay with: after a while a player gives up and starts the level as it is.
    if (Now() - rewardArrowSeenAt_ > kNoAdPatience && TryClick("rewardArrowView.BtnNo"))
      EmitAction("legendary_decline", "no rewarded ad is ready");
    return true;
  }
  // The holy arrow kills any enemy it hits and hurts a boss twice as much as the others: the bot
  // shoots when its icon stands well inside its band under the aim.
  engine::UIRect* strip = view->IconsParent.get();
  const float x = strip ? strip->transform().localPosition().x : 0.0f;
  if (RewardArrowLogic::ArrowAt(x - kStripMargin) == EnumArrowType::Holy &&
      RewardArrowLogic::ArrowAt(x + kStripMargin) == EnumArrowType::Holy && TryClick("rewardArrowView.BtnYes"))
    EmitAction("legendary_shot", "the aim is on the Holy Arrow: it kills whatever it hits",
               engine::OrderedJson{{"strip", x}});
  return true;
}

void AutoplayBot::UpdateEnd(bool won) {
  if (Now() < nextActionAt_) return;
  if (!won) {
    TryClick("failView.retryButton");
    return;
  }
  if (UpdateEconomy()) return;
  // No thanks is offered instead of Next when the bonus shot is shown.
  engine::SceneObject* noThanks = engine::UiPathRegistry::Find("completeView.NoThanksButton");
  if (noThanks && noThanks->activeInHierarchy()) {
    if (TryClick("completeView.NoThanksButton")) return;
  }
  TryClick("completeView.nextLevelBTN");
}

bool AutoplayBot::UpdateEconomy() {
  UIFeature* ui = ui_.get();
  if (!ui) return false;
  auto emit = [](const char* action, const std::string& why) {
    if (engine::Trace::enabled()) engine::Trace::Emit("bot", engine::OrderedJson{{"action", action}, {"why", why}});
  };
  // A skill offer covers the complete screen: a thrifty player takes the free one and declines
  // those that cost an ad.
  if (UpgradeArrowViewRefs* offer = ui->upgradeArrowView.get(); offer && offer->UIView && offer->UIView->IsShown()) {
    if (offer->MoneyYes && offer->MoneyYes->gameObject()->activeInHierarchy()) {
      if (TryClick("upgradeArrowView.MoneyYes")) emit("take_skill", "the first skill offer is free");
    } else if (TryClick("upgradeArrowView.BtnNo")) {
      emit("decline_skill", "this skill costs an ad");
    }
    return true;
  }
  CompleteViewRefs* complete = ui->completeView.get();
  ShootGameLogic* game = shootGame_.get();
  if (!complete || !game || !complete->ShootRewardObject || !complete->ShootRewardObject->activeInHierarchy())
    return false;
  engine::UIButton* shoot = complete->ShootButton.get();
  if (game->isAiming) {
    AdsFeature* ads = ads_.get();
    if (!ads || !ads->isRewardReady || !shoot) return false;  // no ad to pay with: No thanks
    // Stop the aim in the middle band: the best pay.
    if (ShootGameLogic::Multiplier(game->AimSqrMagnitude) == 5 && TryClick("completeView.ShootButton")) {
      const glm::vec3 aim = complete->Aim ? complete->Aim->localPosition() : glm::vec3(0.0f);
      EmitAction("bonus_shot", "the aim is in the x5 ring", engine::OrderedJson{{"aim", {aim.x, aim.y}}});
    }
    return true;
  }
  // The shot is in flight or its ad is playing: wait for Next.
  engine::SceneObject* next = engine::UiPathRegistry::Find("completeView.nextLevelBTN");
  return !(next && next->activeInHierarchy());
}

bool AutoplayBot::BodyHitKills(EnumArrowType arrow, EnumEnemyType enemy) {
  switch (arrow) {
    // A burn kills whatever the health, unless the enemy is of fire; an ice enemy melts at once.
    case EnumArrowType::Fire:
      return enemy != EnumEnemyType::Fire && enemy != EnumEnemyType::Boss && enemy != EnumEnemyType::None;
    // Fire and electro enemies die of the cold at once.
    case EnumArrowType::Ice:
      return enemy == EnumEnemyType::Fire || enemy == EnumEnemyType::Electro;
    // The legendary arrows take any enemy they hit: lifted by holy light, a dragon, a portal.
    case EnumArrowType::Holy:
    case EnumArrowType::Dragon:
    case EnumArrowType::Demonic:
      return enemy != EnumEnemyType::Boss && enemy != EnumEnemyType::None;
    default:
      return false;
  }
}

EnumArrowType AutoplayBot::BestArrowFor(EnumEnemyType enemy, const std::vector<EnumArrowType>& open) {
  auto isOpen = [&](EnumArrowType k) { return std::find(open.begin(), open.end(), k) != open.end(); };
  // Ice first where it kills (it also leaves no burning body to wait for), then fire.
  for (EnumArrowType k : {EnumArrowType::Ice, EnumArrowType::Fire})
    if (isOpen(k) && BodyHitKills(k, enemy)) return k;
  // A granted legendary arrow is the only kind open for its level.
  if (!isOpen(EnumArrowType::Default) && !open.empty()) return open.front();
  return EnumArrowType::Default;
}

const std::vector<EnumArrowType>& AutoplayBot::OpenArrowKinds() {
  std::vector<EnumArrowType>& open = openKinds_;
  open.clear();
  UIFeature* ui = ui_.get();
  PlayViewRefs* view = ui ? ui->playView.get() : nullptr;
  if (!view) return open;
  for (auto& ref : view->SelectButtons) {
    ArrowSelectButtonRefs* b = ref.get();
    if (!b) continue;
    engine::SceneObject* obj = b->Button ? b->Button->gameObject() : b->gameObject();
    if (obj->activeInHierarchy()) open.push_back(b->type);
  }
  return open;
}

bool AutoplayBot::KindOpen(EnumArrowType kind) const {
  UIFeature* ui = ui_.get();
  PlayViewRefs* view = ui ? ui->playView.get() : nullptr;
  if (!view) return false;
  for (auto& ref : view->SelectButtons) {
    ArrowSelectButtonRefs* b = ref.get();
    if (!b || b->type != kind) continue;
    engine::SceneObject* obj = b->Button ? b->Button->gameObject() : b->gameObject();
    if (obj->activeInHierarchy()) return true;
  }
  return false;
}

bool AutoplayBot::TrySwitchArrow(const EnemyRefs& target) {
  return TrySwitchTo(BestArrowFor(target.type, OpenArrowKinds()));
}

bool AutoplayBot::TrySwitchTo(EnumArrowType want) {
  SaveAndLoadDataFeature* save = save_.get();
  UIFeature* ui = ui_.get();
  PlayViewRefs* view = ui ? ui->playView.get() : nullptr;
  if (!save || !view) return false;
  if (want == save->data.loadedArrowType) return false;
  for (size_t i = 0; i < view->SelectButtons.size(); ++i) {
    ArrowSelectButtonRefs* b = view->SelectButtons[i].get();
    if (!b || b->type != want) continue;
    std::string error;
    if (!engine::UiPathRegistry::Click("playView.SelectButtons[" + std::to_string(i) + "]", error)) {
      nextActionAt_ = Now() + kRetryClick;
      return false;
    }
    // The thumb goes back to the shooting area before the next tap.
    nextActionAt_ = Now() + Delay(kReactionMin, kReactionMax);
    return true;
  }
  return false;
}

bool AutoplayBot::ShotOnItsWay(const EnemyRefs& e) const {
  for (const ShotInFlight& s : inFlight_)
    if (s.enemy.get() == &e && engine::Time::time < s.landsBy) return true;
  return false;
}

EnemyRefs* AutoplayBot::PickTarget() {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return nullptr;
  const glm::vec3 eye = camera->transform().position();
  // Kept between frames: the bot looks every frame and allocates nothing once warmed up.
  std::vector<std::pair<float, EnemyRefs*>>& candidates = candidates_;
  candidates.clear();
  LivingEnemies(enemies_.get(), living_);
  // Standing enemies count only where the player stands at their camp's stop.
  PlayerFeature* players = players_.get();
  PlayerRefs* player = players ? players->player.get() : nullptr;
  const bool atCamp = player && !player->isMove && player->playerStage == enemies_->stage;
  if (!atCamp) lastWalkerAt_ = Now();
  for (EnemyRefs* e : living_) {
    // Only a camp that has come alive (walking at the stopped player) is shot at: a camp killed
    // before the player reaches its stop is never counted as cleared, and the run stalls. A
    // knocked-down or burning enemy is not walking either: it gets up later or burns away.
    if (e->isMove) lastWalkerAt_ = Now();
    // A tutorial step may leave the camp it stopped standing: after a while with no walker,
    // the standing ones are shot too.
    const bool leftStanding = tutorialInRun_ && !e->isOnTornado && Now() - lastWalkerAt_ > kStandingWait;
    if (!e->isMove && !leftStanding) continue;
    const glm::vec3 p = PartPosition(*e, RagdollPartType::Chest);
    const glm::vec3 s = camera->WorldToScreenPoint(p);
    // Only what the player can see is a target.
    if (s.z <= 0.0f || s.x < 0.0f || s.y < 0.0f || s.x > engine::Screen::width || s.y > engine::Screen::height)
      continue;
    // The nearest walker is the first threat. A frozen one stands still and has one point left;
    // one with an arrow on its way is only waited for when nothing else walks.
    float score = glm::length(p - eye);
    if (e->isFreeze) score += 1000.0f;
    if (ShotOnItsWay(*e)) score += 2000.0f;
    candidates.emplace_back(score, e);
  }
  if (candidates.empty()) return nullptr;
  if (candidates.size() == 1) return candidates.front().second;  // reachable or not, the one there is
  std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // One that no tap can reach (at the very edge of the view, where the arrow leaving the bow
  // beside the eye would need a tap beyond the glass, or under a button) is left for later:
  // shooting the others meanwhile also turns the player toward it.
  for (const auto& [score, e] : candidates)
    if (TapAt(*e, true)) return e;
  return candidates.front().second;
}

void AutoplayBot::NoteWalkers() {
  // What PickTarget notes on its way; the same walk without the targets.
  if (!engine::Camera::main()) return;
  LivingEnemies(enemies_.get(), living_);
  PlayerFeature* players = players_.get();
  PlayerRefs* player = players ? players->player.get() : nullptr;
  const bool atCamp = player && !player->isMove && player->playerStage == enemies_->stage;
  if (!atCamp) lastWalkerAt_ = Now();
  for (EnemyRefs* e : living_)
    if (e->isMove) lastWalkerAt_ = Now();
}

bool AutoplayBot::UpdateTutorial() {
  TutorialFeature* tutorial = tutorial_.get();
  UIFeature* ui = ui_.get();
  PlayViewRefs* view = ui ? ui->playView.get() : nullptr;
  SaveAndLoadDataFeature* save = save_.get();
  if (!tutorial || !view || !save || !tutorial->TutorView || !tutorial->TutorView->IsShown()) return false;
  tutorialInRun_ = true;
  // The step asks for an arrow kind: its hint points at the button.
  const engine::Ref<engine::SceneObject>* hints[] = {&tutorial->defaultArrowClick, &tutorial->fireArrowClick,
                                                     &tutorial->iceArrowClick,     &tutorial->electroArrowClick,
                                                     &tutorial->tornadoArrowClick, &tutorial->magicArrowClick,
                                                     &tutorial->universeArrowClick};
  for (size_t i = 0; i < std::size(hints) && i < view->SelectButtons.size(); ++i) {
    engine::SceneObject* hint = hints[i]->get();
    ArrowSelectButtonRefs* button = view->SelectButtons[i].get();
    if (!hint || !hint->activeInHierarchy() || !button) continue;
    if (button->type == save->data.loadedArrowType) break;  // chosen: the step moves on next frame
    if (Now() >= nextActionAt_ && TryClick("playView.SelectButtons[" + std::to_string(i) + "]")) {
      nextActionAt_ = Now() + Delay(kReactionMin, kReactionMax);
      waitingForLoad_ = true;
      if (engine::Trace::enabled())
        engine::Trace::Emit("bot", engine::OrderedJson{{"action", "tutorial_choice"},
                                                       {"why", "the tutorial's hint points at this arrow"},
                                                       {"arrow", static_cast<int>(button->type)}});
    }
    return true;
  }
  // An aim mark on screen: tapped once the arrow is on the string.
  const std::vector<engine::Ref<AimRefs>>* arrays[] = {
      &tutorial->firstAims, &tutorial->secondAims, &tutorial->thirdAims,   &tutorial->fourthAims,
      &tutorial->fifthAims, &tutorial->sixthAims,  &tutorial->seventhAims, &tutorial->eighthAims};
  for (const auto* aims : arrays) {
    for (const engine::Ref<AimRefs>& ref : *aims) {
      AimRefs* aim = ref.get();
      if (!aim || !aim->gameObject()->activeInHierarchy()) continue;
      if (!ReadyToTap()) return true;
      const glm::vec3 p = aim->transform().position();
      engine::Input::Tap({p.x, p.y});
      ++shots_;
      waitingForLoad_ = true;
      nextActionAt_ = Now() + Delay(kReactionMin, kReactionMax);
      if (engine::Trace::enabled())
        engine::Trace::Emit("bot", engine::OrderedJson{{"target", aim->gameObject()->name()},
                                                       {"why", "tutorial: the step's aim mark"},
                                                       {"arrow", static_cast<int>(save->data.loadedArrowType)},
                                                       {"tap", {p.x, p.y}}});
      return true;
    }
  }
  // The step holds the controls (and nothing is to be tapped yet): wait. Where it lets the
  // player shoot freely, the bot plays as usual.
  return !view->arrowShootArea || !view->arrowShootArea->enabled();
}

void AutoplayBot::UpdateRunning() {
  if (UpdateTutorial()) return;
  const double now = engine::Time::time;
  inFlight_.erase(std::remove_if(inFlight_.begin(), inFlight_.end(),
                                 [now](const ShotInFlight& s) { return !s.enemy || now >= s.landsBy; }),
                  inFlight_.end());

  // The environment first, where a shot there takes more than one walker.
  EnvShot env;
  if (PlanEnvironmentShot(env)) {
    SaveAndLoadDataFeature* save = save_.get();
    const EnumArrowType loaded = save ? save->data.loadedArrowType : EnumArrowType::Default;
    if (loaded != env.arrow) {
      if (Now() >= nextActionAt_ && TrySwitchTo(env.arrow)) {
        switchedSinceShot_ = true;
        waitingForLoad_ = true;
      }
      return;
    }
    if (env.wait) return;  // they are about to gather there
    if (!ReadyToTap()) return;
    if (TapAtPoint(env)) {
      switchedSinceShot_ = false;
      ++shots_;
      return;
    }
    // No tap reaches it from here: the walkers are shot at as usual.
  }

  // Whom to shoot matters only on a frame where it can be acted on: the bot may change the kind
  // or tap (both wait for nextActionAt_, which only the bot moves on), the boss may be dealt
  // with (it weighs the enemy target against the boss), or shots at the target are being
  // counted (a frame on another one starts the count again). On the other frames the walkers
  // are only noted: the target is worked out afresh when it matters next.
  EnemyRefs* target = nullptr;
  if (Now() >= nextActionAt_ || targetShots_ > 0 || ActiveBoss(bosses_.get())) {
    target = PickTarget();
    if (target != target_.get()) {
      target_ = target;
      targetShots_ = 0;
    }
  } else {
    NoteWalkers();
  }
  if (UpdateBoss(target)) return;
  // One change of kind per shot, best made while the bow reloads anyway (the new kind is ready
  // sooner than the reload would be); more only when the loaded kind cannot harm the target.
  // Changing back and forth as the target flips between enemies would keep the bow empty.
  if (target && Now() >= nextActionAt_) {
    SaveAndLoadDataFeature* save = save_.get();
    const EnumArrowType loaded = save ? save->data.loadedArrowType : EnumArrowType::Default;
    const bool useless = loaded == target->ImmunityArrow();
    if ((!switchedSinceShot_ || useless) && TrySwitchArrow(*target)) {
      switchedSinceShot_ = true;
      waitingForLoad_ = true;
      return;
    }
  }

  // An arrow is still on its way to the only walker: watch where it lands first.
  if (!ReadyToTap() || !target || ShotOnItsWay(*target)) return;
  if (TapAt(*target)) {
    switchedSinceShot_ = false;
    ++shots_;
    ++targetShots_;
    targetHealthAtShot_ = target->healthPoints;
  }
}

bool AutoplayBot::TapAt(EnemyRefs& target, bool onlyCheck) {
  engine::Camera* camera = engine::Camera::main();
  BowFeature* bow = bow_.get();
  ArrowFeature* arrows = arrows_.get();
  if (!camera) return false;

  // The chest is the larger mark and enough when the loaded kind kills with a body hit; else the
  // head, where any arrow kills. After a shot that did no harm, the other one; the limbs only
  // when a button lies over both.
  SaveAndLoadDataFeature* save = save_.get();
  const EnumArrowType loaded = save ? save->data.loadedArrowType : EnumArrowType::Default;
  const bool missed = &target == target_.get() && targetShots_ > 0 && target.healthPoints >= targetHealthAtShot_;
  RagdollPartType first = BodyHitKills(loaded, target.type) ? RagdollPartType::Chest : RagdollPartType::Head;
  RagdollPartType second = first == RagdollPartType::Chest ? RagdollPartType::Head : RagdollPartType::Chest;
  if (missed && targetShots_ % 2 == 1) std::swap(first, second);
  const RagdollPartType parts[] = {first, second, RagdollPartType::Arm, RagdollPartType::Foot};

  // The arrow leaves from the bow, not from the eye, so aim the eye's ray parallel to the line
  // from the arrow to the (led) target; that ray is what the tap turns the bow along.
  const glm::vec3 from = ArrowStart(*camera);
  const float speed = arrows && arrows->Settings ? arrows->Settings->MoveSpeed : 40.0f;
  // A walking enemy goes straight along its facing at the common walking speed.
  const glm::vec3 velocity = target.isMove && !target.isFreeze ? WalkVelocity(target.transform()) : glm::vec3(0.0f);
  const glm::vec3 eye = camera->transform().position();
  const glm::vec2 corrector = bow->Settings ? bow->Settings->AimCorrector : glm::vec2(0.0f);

  for (RagdollPartType part : parts) {
    glm::vec3 aimPoint = PartPosition(target, part);
    float flight = 0.0f;
    if (speed > 0.0f) {
      flight = std::min(kMaxLead, glm::length(aimPoint - from) / speed + kReleaseDelay);
      aimPoint += velocity * flight;
    }
    glm::vec3 dir = aimPoint - from;
    if (glm::length(dir) < 1e-4f) continue;
    dir = glm::normalize(dir);
    const glm::vec3 screen = camera->WorldToScreenPoint(eye + dir * camera->farClipPlane * 0.5f);
    if (screen.z <= 0.0f) continue;
    const glm::vec2 tap = glm::vec2(screen) - corrector;
    if (tap.x < 1.0f || tap.y < 1.0f || tap.x > engine::Screen::width - 1.0f || tap.y > engine::Screen::height - 1.0f)
      continue;
    // A button over the aim point would take the tap instead of the shooting area.
    engine::SceneObject* handler = HandlerAt(tap);
    if (!handler || !handler->GetComponent<SpriteTapCatcher>()) continue;
    if (onlyCheck) return true;

    engine::Input::Tap(tap);
    inFlight_.push_back({engine::Ref<EnemyRefs>(&target), engine::Time::time + flight + kLandingMargin});
    if (engine::Trace::enabled()) {
      const char* why = target.isFreeze                     ? "frozen: one hit breaks it"
                        : BodyHitKills(loaded, target.type) ? "nearest walker: a body hit kills it"
                                                            : "nearest walker: a head shot kills it";
      engine::Trace::Emit("bot", engine::OrderedJson{{"target", target.gameObject()->name()},
                                                     {"why", why},
                                                     {"hp", target.healthPoints},
                                                     {"arrow", static_cast<int>(loaded)},
                                                     {"part", PartName(part)},
                                                     {"aim", {aimPoint.x, aimPoint.y, aimPoint.z}},
                                                     {"tap", {tap.x, tap.y}}});
    }
    nextActionAt_ = Now() + Delay(kReactionMin, kReactionMax);
    return true;
  }
  // Nowhere to tap this frame: the enemy walks on and the view clears.
  return false;
}

// ---- the environment ----

void AutoplayBot::FindEnvironment() {
  LevelFeature* level = level_.get();
  LevelRefs* current = level ? level->level.get() : nullptr;
  if (current == envLevel_.get() && (current || barrels_.empty())) return;
  envLevel_ = current;
  barrels_.clear();
  pools_.clear();
  envShotAt_ = nullptr;
  if (!current) return;
  // Once per level: a scene search walks every object.
  for (ExplosionRefs* b : current->gameObject()->GetComponentsInChildren<ExplosionRefs>()) barrels_.emplace_back(b);
  for (WaterRefs* w : current->gameObject()->GetComponentsInChildren<WaterRefs>()) pools_.emplace_back(w);
}

bool AutoplayBot::PlanEnvironmentShot(EnvShot& shot) {
  FindEnvironment();
  EnemyFeature* enemies = enemies_.get();
  engine::Camera* camera = engine::Camera::main();
  if ((barrels_.empty() && pools_.empty()) || !enemies || !enemies->Settings || !camera) return false;
  const bool fire = KindOpen(EnumArrowType::Fire);
  const bool ice = KindOpen(EnumArrowType::Ice);
  if (!fire && !ice) return false;
  // Nothing left to shoot at (every barrel blown, every pool gone): no need to look at the walkers.
  auto barrelStands = [](const ExplosionRefs* b) {
    engine::SceneObject* model = b ? b->Model.get() : nullptr;
    return model && model->activeInHierarchy() && b->transform().localScale().x >= 0.5f;
  };
  auto poolStands = [](const WaterRefs* w) {
    engine::Collider* trigger = w ? w->waterCollider.get() : nullptr;
    return trigger && trigger->enabled() && w->gameObject()->activeInHierarchy() &&
           w->transform().localScale().x >= 0.5f;
  };
  bool anyStands = false;
  if (fire)
    for (auto& ref : barrels_) anyStands = anyStands || barrelStands(ref.get());
  if (ice)
    for (auto& ref : pools_) anyStands = anyStands || poolStands(ref.get());
  if (!anyStands) return false;

  // The walkers of the stage and where they head: at the player, whom they turn to as they walk.
  struct Walker {
    EnemyRefs* e;
    glm::vec3 p, v;
  };
  std::array<Walker, 32> walkers;
  size_t n = 0;
  const glm::vec3 eye = camera->transform().position();
  float nearest = std::numeric_limits<float>::max();
  LivingEnemies(enemies, living_);
  for (size_t i = 0; i < living_.size() && n < walkers.size(); ++i) {
    EnemyRefs* e = living_[i];
    if (!e->isMove || e->isOnTornado) continue;
    glm::vec3 v(0.0f);
    const glm::vec3 at = e->transform().position();
    if (!e->isFreeze) {
      glm::vec3 f = eye - at;
      f.y = 0.0f;
      if (glm::length(f) > 1e-4f) v = glm::normalize(f) * enemies->Settings->MoveSpeed;
    }
    walkers[n++] = {e, at, v};
    const glm::vec3 d = at - eye;
    nearest = std::min(nearest, glm::length(glm::vec2(d.x, d.z)));
  }
  if (n == 0) return false;
  // Waiting for them to gather is safe only while none is near.
  constexpr float kSafeDistance = 9.0f;
  constexpr float kLookAhead = 3.0f;  // seconds
  const bool safe = nearest > kSafeDistance;

  ArrowFeature* arrows = arrows_.get();
  glm::vec3 from = eye;
  if (arrows && arrows->loadedArrow) from = arrows->loadedArrow->transform().position();
  const float speed = arrows && arrows->Settings ? arrows->Settings->MoveSpeed : 40.0f;
  const bool aimedBefore = envShotAt_ && engine::Time::time < envShotLandsBy_;

  bool found = false;
  auto consider = [&](EnumArrowType arrow, engine::SceneObject* object, glm::vec3 aim, int now, int peak) {
    EnvShot c;
    c.arrow = arrow;
    c.object = object;
    c.aim = aim;
    if (peak > now && safe) {
      c.wait = true;
      c.count = peak;
    } else if (now >= (arrow == EnumArrowType::Fire ? 1 : 2)) {
      c.count = now;
    } else {
      return;
    }
    // More walkers first; a shot now before a wait; a blast before a freeze.
    if (!found || c.count > shot.count || (c.count == shot.count && shot.wait && !c.wait)) {
      shot = c;
      found = true;
    }
  };

  if (fire) {
    for (auto& ref : barrels_) {
      ExplosionRefs* b = ref.get();
      if (!barrelStands(b)) continue;
      engine::SceneObject* model = b->Model.get();
      if (aimedBefore && envShotAt_.get() == b->gameObject()) continue;
      const glm::vec3 center = model->transform().position();
      const float r =
          b->DamagableTriggerRadius + static_cast<float>(b->BarrelScale) * ExplodeObjectsLogic::kRadiusPerSwelling;
      const glm::vec3 aim = center + glm::vec3(0.0f, 0.6f * b->transform().localScale().y, 0.0f);
      const float flight = glm::length(aim - from) / speed + kReleaseDelay;
      // Only the walkers that can come within the blast before the look ahead ends are counted
      // at each moment: one farther than its walk by then stays out at every one of them (by a
      // centimetre more than any rounding).
      const float horizon = flight + kLookAhead + 0.5f;
      std::array<uint8_t, walkers.size()> near;
      size_t m = 0;
      for (size_t i = 0; i < n; ++i) {
        const glm::vec3 q = walkers[i].p - center;
        const float reach = glm::length(glm::vec2(walkers[i].v.x, walkers[i].v.z)) * horizon;
        if (glm::length(glm::vec2(q.x, q.z)) - reach < r + 0.01f) near[m++] = static_cast<uint8_t>(i);
      }
      auto inside = [&](float t) {
        int c = 0;
        for (size_t k = 0; k < m; ++k) {
          const size_t i = near[k];
          const glm::vec3 q = walkers[i].p + walkers[i].v * t - center;
          if (glm::length(glm::vec2(q.x, q.z)) < r) ++c;
        }
        return c;
      };
      // Walkers still to come count only when it is safe to wait for them (and never past all
      // that can come).
      int peak = 0;
      if (safe)
        for (float t = flight + 0.25f; t <= flight + kLookAhead && peak < static_cast<int>(m); t += 0.25f)
          peak = std::max(peak, inside(t));
      consider(EnumArrowType::Fire, b->gameObject(), aim, inside(flight), peak);
    }
  }
  if (ice) {
    // Where each walker's chest is, read once for every pool and ring point (at the first pool
    // that can be shot at).
    std::array<glm::vec3, walkers.size()> chests;
    bool chestsRead = false;
    // The walkers a pool can stop: ice enemies shrug the cold off; frozen ones are frozen already.
    int canWade = 0;
    for (size_t i = 0; i < n; ++i) {
      const EnemyRefs* e = walkers[i].e;
      if (!e->isFreeze && e->type != EnumEnemyType::Ice && e->type != EnumEnemyType::Boss) ++canWade;
    }
    for (auto& ref : pools_) {
      WaterRefs* w = ref.get();
      if (!poolStands(w)) continue;
      if (aimedBefore && envShotAt_.get() == w->gameObject()) continue;
      if (!chestsRead) {
        for (size_t i = 0; i < n; ++i) chests[i] = PartPosition(*walkers[i].e, RagdollPartType::Chest);
        chestsRead = true;
      }
      const engine::Transform& t = w->transform();
      // The pool's matrices, once: the same products TransformPoint and InverseTransformPoint make.
      const glm::mat4 toWorld = t.localToWorldMatrix();
      const glm::mat4 toLocal = glm::inverse(toWorld);
      // The near edge of the pool with the clearest way from the bow, a metre inside it.
      glm::vec3 aim = t.position();
      float best = -1.0f;
      const glm::vec2 ring[] = {{0, 3},       {0, -3},       {3, 0},        {-3, 0},
                                {2.4f, 2.4f}, {-2.4f, 2.4f}, {2.4f, -2.4f}, {-2.4f, -2.4f}};
      for (const glm::vec2& l : ring) {
        const glm::vec3 p = glm::vec3(toWorld * glm::vec4(l.x, 0.05f, l.y, 1.0f));
        float clearance = std::numeric_limits<float>::max();
        for (size_t i = 0; i < n; ++i) {
          const glm::vec3 c = chests[i];
          const glm::vec3 seg = p - from;
          const float k = glm::clamp(glm::dot(c - from, seg) / glm::dot(seg, seg), 0.0f, 1.0f);
          clearance = std::min(clearance, glm::length(from + seg * k - c));
        }
        // Clear by a body's width, then the nearest.
        const float score = std::min(clearance, 1.2f) * 100.0f - glm::length(p - from);
        if (score > best) {
          best = score;
          aim = p;
        }
      }
      const float flight = glm::length(aim - from) / speed + kReleaseDelay;
      auto wading = [&](float time) {
        int c = 0;
        for (size_t i = 0; i < n; ++i) {
          const EnemyRefs* e = walkers[i].e;
          // Ice enemies shrug the cold off; frozen ones are frozen already.
          if (e->isFreeze || e->type == EnumEnemyType::Ice || e->type == EnumEnemyType::Boss) continue;
          const glm::vec3 l = glm::vec3(toLocal * glm::vec4(walkers[i].p + walkers[i].v * time, 1.0f));
          // Its own trigger (0.4 m round) overlaps the pool's 8 by 8 (scaled) while its centre is inside.
          if (std::abs(l.x) < 4.0f && std::abs(l.z) < 4.0f) ++c;
        }
        return c;
      };
      int peak = 0;
      if (safe)
        for (float time = flight + 0.25f; time <= flight + kLookAhead && peak < canWade; time += 0.25f)
          peak = std::max(peak, wading(time));
      consider(EnumArrowType::Ice, w->gameObject(), aim, wading(flight), peak);
    }
  }
  return found;
}

bool AutoplayBot::TapAtPoint(const EnvShot& shot) {
  engine::Camera* camera = engine::Camera::main();
  BowFeature* bow = bow_.get();
  ArrowFeature* arrows = arrows_.get();
  if (!camera || !bow) return false;
  const glm::vec3 from = ArrowStart(*camera);
  const float speed = arrows && arrows->Settings ? arrows->Settings->MoveSpeed : 40.0f;
  glm::vec3 dir = shot.aim - from;
  if (glm::length(dir) < 1e-4f) return false;
  dir = glm::normalize(dir);
  const glm::vec3 eye = camera->transform().position();
  const glm::vec3 screen = camera->WorldToScreenPoint(eye + dir * camera->farClipPlane * 0.5f);
  if (screen.z <= 0.0f) return false;
  const glm::vec2 corrector = bow->Settings ? bow->Settings->AimCorrector : glm::vec2(0.0f);
  const glm::vec2 tap = glm::vec2(screen) - corrector;
  if (tap.x < 1.0f || tap.y < 1.0f || tap.x > engine::Screen::width - 1.0f || tap.y > engine::Screen::height - 1.0f)
    return false;
  engine::SceneObject* handler = HandlerAt(tap);
  if (!handler || !handler->GetComponent<SpriteTapCatcher>()) return false;

  engine::Input::Tap(tap);
  const float flight = glm::length(shot.aim - from) / speed + kReleaseDelay;
  envShotAt_ = shot.object;
  envShotLandsBy_ = engine::Time::time + flight + kLandingMargin;
  if (engine::Trace::enabled()) {
    char why[96];
    if (shot.arrow == EnumArrowType::Fire)
      std::snprintf(why, sizeof why, "barrel: %d walker%s inside its blast", shot.count, shot.count == 1 ? "" : "s");
    else
      std::snprintf(why, sizeof why, "pool: %d walkers wade in it", shot.count);
    engine::Trace::Emit("bot", engine::OrderedJson{{"target", shot.object->name()},
                                                   {"why", why},
                                                   {"arrow", static_cast<int>(shot.arrow)},
                                                   {"aim", {shot.aim.x, shot.aim.y, shot.aim.z}},
                                                   {"tap", {tap.x, tap.y}}});
  }
  nextActionAt_ = Now() + Delay(kReactionMin, kReactionMax);
  return true;
}

// ---- the boss ----

BossRefs* AutoplayBot::ActiveBoss(BossFeature* feature) {
  BossRefs* boss = feature ? feature->boss.get() : nullptr;
  if (!boss || !boss->isAlive() || !boss->isMove || !boss->gameObject()->activeInHierarchy()) return nullptr;
  return boss;
}

glm::vec3 AutoplayBot::PartPosition(BossRefs& boss, RagdollPartType part) {
  // The middle of the part's collider: a big body's joints (where its parts hang from) lie far
  // from the middles of what an arrow has to hit.
  for (auto& ref : boss.hitParts) {
    RagdollPartRefs* p = ref.get();
    if (!p || p->PartType != part) continue;
    if (engine::Collider* c = p->Collider.get()) return c->transform().TransformPoint(c->center);
    return p->transform().position();
  }
  return boss.transform().position() + glm::vec3(0.0f, 2.0f, 0.0f);
}

EnumArrowType AutoplayBot::BestArrowForBoss(const std::vector<EnumArrowType>& open, bool bossWalks) {
  auto isOpen = [&](EnumArrowType k) { return std::find(open.begin(), open.end(), k) != open.end(); };
  if (bossWalks && isOpen(EnumArrowType::Ice)) return EnumArrowType::Ice;
  for (EnumArrowType k : {EnumArrowType::Fire, EnumArrowType::Electro})
    if (isOpen(k)) return k;
  if (!isOpen(EnumArrowType::Default) && !open.empty()) return open.front();
  return EnumArrowType::Default;
}

namespace {
bool Walks(const BossRefs& boss) {
  return boss.isMove && !boss.isFreeze && !boss.isShock;
}
}  // namespace

bool AutoplayBot::BossWalks(const BossRefs& boss) const {
  if (!Walks(boss)) return false;
  for (const BossShot& s : bossShots_)
    if (s.ice) return false;
  return true;
}

bool AutoplayBot::UpdateBoss(EnemyRefs* enemyTarget) {
  LearnFromBossShots();
  BossRefs* boss = ActiveBoss(bosses_.get());
  engine::Camera* camera = engine::Camera::main();
  if (!boss || !camera) return false;
  bossTarget_ = boss;
  // The nearest walker first, as with the enemies: the boss waits while a walking enemy is
  // nearer, unless that one only waits for the arrow on its way or stands frozen.
  if (enemyTarget && !enemyTarget->isFreeze && !ShotOnItsWay(*enemyTarget)) {
    const glm::vec3 eye = camera->transform().position();
    const float enemyDistance = glm::length(PartPosition(*enemyTarget, RagdollPartType::Chest) - eye);
    const float bossDistance = glm::length(PartPosition(*boss, RagdollPartType::Chest) - eye);
    if (enemyDistance <= bossDistance) return false;
  }
  if (!TapAtBoss(*boss, true)) return false;  // out of reach for now: the others meanwhile

  if (Now() >= nextActionAt_ && !switchedSinceShot_ &&
      TrySwitchTo(BestArrowForBoss(OpenArrowKinds(), BossWalks(*boss)))) {
    switchedSinceShot_ = true;
    waitingForLoad_ = true;
    return true;
  }
  if (!ReadyToTap()) return true;
  if (TapAtBoss(*boss)) {
    switchedSinceShot_ = false;
    ++shots_;
  }
  return true;
}

bool AutoplayBot::TapAtBoss(BossRefs& boss, bool onlyCheck) {
  engine::Camera* camera = engine::Camera::main();
  BowFeature* bow = bow_.get();
  ArrowFeature* arrows = arrows_.get();
  if (!camera) return false;
  SaveAndLoadDataFeature* save = save_.get();
  const EnumArrowType loaded = save ? save->data.loadedArrowType : EnumArrowType::Default;

  // The head takes 4 with any kind; the chest, the larger mark, when a button covers the head,
  // and first when an ice arrow is to stand a walking boss still or one point is left.
  const glm::vec3 from = ArrowStart(*camera);
  const float speed = arrows && arrows->Settings ? arrows->Settings->MoveSpeed : 40.0f;
  const glm::vec3 velocity = Walks(boss) ? WalkVelocity(boss.transform()) : glm::vec3(0.0f);
  const glm::vec3 eye = camera->transform().position();
  const glm::vec2 corrector = bow->Settings ? bow->Settings->AimCorrector : glm::vec2(0.0f);

  const bool freezeFirst = loaded == EnumArrowType::Ice && BossWalks(boss);
  // On its last point any hit kills, and the chest is the surer one.
  const bool anyHitKills = boss.heathPoints <= 1;
  RagdollPartType parts[] = {RagdollPartType::Head, RagdollPartType::Chest};
  if (freezeFirst || anyHitKills) std::swap(parts[0], parts[1]);
  for (RagdollPartType part : parts) {
    glm::vec3 aimPoint = PartPosition(boss, part);
    if (part == RagdollPartType::Head) aimPoint.y += bossLift_;
    float flight = 0.0f;
    if (speed > 0.0f) {
      flight = std::min(kMaxLead, glm::length(aimPoint - from) / speed + kReleaseDelay);
      aimPoint += velocity * flight;
    }
    glm::vec3 dir = aimPoint - from;
    if (glm::length(dir) < 1e-4f) continue;
    dir = glm::normalize(dir);
    const glm::vec3 screen = camera->WorldToScreenPoint(eye + dir * camera->farClipPlane * 0.5f);
    if (screen.z <= 0.0f) continue;
    const glm::vec2 tap = glm::vec2(screen) - corrector;
    if (tap.x < 1.0f || tap.y < 1.0f || tap.x > engine::Screen::width - 1.0f || tap.y > engine::Screen::height - 1.0f)
      continue;
    engine::SceneObject* handler = HandlerAt(tap);
    if (!handler || !handler->GetComponent<SpriteTapCatcher>()) continue;
    if (onlyCheck) return true;

    engine::Input::Tap(tap);
    if (arrows && arrows->loadedArrow)
      bossShots_.push_back({arrows->loadedArrow, aimPoint, part == RagdollPartType::Head, freezeFirst, false});
    if (engine::Trace::enabled()) {
      engine::Trace::Emit("bot", engine::OrderedJson{{"target", boss.gameObject()->name()},
                                                     {"hp", boss.heathPoints},
                                                     {"arrow", static_cast<int>(loaded)},
                                                     {"part", PartName(part)},
                                                     {"aim", {aimPoint.x, aimPoint.y, aimPoint.z}},
                                                     {"tap", {tap.x, tap.y}}});
    }
    nextActionAt_ = Now() + Delay(kReactionMin, kReactionMax);
    return true;
  }
  return false;
}

void AutoplayBot::LearnFromBossShots() {
  BossRefs* boss = bossTarget_.get();
  for (size_t i = 0; i < bossShots_.size();) {
    BossShot& shot = bossShots_[i];
    ArrowRefs* arrow = shot.arrow.get();
    const bool flying = arrow && arrow->colisionCollider && arrow->colisionCollider->enabled();
    if (arrow && !shot.released) {
      shot.released = flying;
      ++i;
      continue;
    }
    if (flying) {
      ++i;
      continue;
    }
    // Landed (or gone). An arrow stuck in the boss tells how far above or below the aim it went
    // in; one that missed the boss says nothing.
    engine::SceneObject* in = arrow ? arrow->gameObject()->parent() : nullptr;
    RagdollPartRefs* part = in ? in->GetComponent<RagdollPartRefs>() : nullptr;
    bool inBoss = false;
    if (boss && part)
      for (auto& ref : boss->hitParts) inBoss = inBoss || ref.get() == part;
    if (shot.head && inBoss) {
      // Below the head: most of the way up at once; in the head: only a nudge toward its middle.
      const float below = shot.aim.y - arrow->transform().position().y;
      const float gain = part->PartType == RagdollPartType::Head ? 0.3f : 0.8f;
      bossLift_ = std::clamp(bossLift_ + gain * below, -0.5f, 1.5f);
    } else if (shot.head && arrow && !inBoss) {
      bossLift_ *= 0.6f;  // over the top (or past): back toward the plain aim
    }
    bossShots_.erase(bossShots_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

}  // namespace app
