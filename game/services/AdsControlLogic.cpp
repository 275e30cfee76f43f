/*
 * Links the screens to the ad flow through events rather than direct network calls. A click raises
 * a request carrying a placement and the level number; when a rewarded ad closes, the same
 * placement comes back through ReceivedReward and decides which receiver pays out. Beside this, a
 * polling coroutine copies the network's readiness into AdsFeature, where both the buttons' look
 * and the code that shows ads read it. The hubs found in Awake must be in place before the first
 * enable, since the listeners are attached only then.
 */
#include "game/services/AdsControlLogic.h"

#include "engine/core/Scene.h"
#include "engine/services/AdNetwork.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvasGroup.h"
#include "engine/ui/UIView.h"
#include "game/core/AdsFeature.h"
#include "game/core/ArrowFeature.h"
#include "game/core/BossFeature.h"
#include "game/core/BowFeature.h"
#include "game/core/EnemyFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/ShopFeature.h"
#include "game/core/UIFeature.h"
#include "game/level/CompleteViewRefs.h"
#include "game/level/FailViewRefs.h"
#include "game/level/PlayViewRefs.h"
#include "game/services/AppEvents.h"
#include "game/services/RewardedButtonRefs.h"
#include "game/weapon/ArrowSelectButtonRefs.h"

void AdsControlLogic::Awake() {
  engine::Scene* s = scene();
  uiFeature = s->Find<UIFeature>();
  saveAndLoadData = s->Find<SaveAndLoadDataFeature>();
  enemyFeature = s->Find<EnemyFeature>();
  bossFeature = s->Find<BossFeature>();
  levelFeature = s->Find<LevelFeature>();
  adsFeature = s->Find<AdsFeature>();
  shopFeature = s->Find<ShopFeature>();
  bowFeature = s->Find<BowFeature>();
  arrowFeature = s->Find<ArrowFeature>();
}

void AdsControlLogic::OnEnable() {
  // Attaching happens on the first enable only. A second pass would add every listener again, so
  // one click would ask for two ads and one closed ad would pay its reward twice.
  if (!subscribed_) {
    subscribed_ = true;
    SubscribeAdButtons();
    SubscribeReceivers();
  }
  if (adsFeature) StartCoroutine(Poll());
}

int AdsControlLogic::Level() const {
  // Without save data the level counts as 1, so requests still carry a positive level.
  return saveAndLoadData ? saveAndLoadData->data.LevelNumber() : 1;
}

// ---- buttons ----

void AdsControlLogic::SubscribeAdButtons() {
  UIFeature* ui = uiFeature.get();
  if (!ui) return;
  // Each is an extra listener: the same buttons also carry the run's own actions (retry, next).
  if (FailViewRefs* fail = ui->failView.get()) {
    if (engine::UIButton* revive = fail->ReviveButton.get())
      revive->onClick.Subscribe(this, [this] { ShowRewardedForRevive(); });
    if (engine::UIButton* retry = fail->retryButton.get())
      retry->onClick.Subscribe(this, [this] { TryShowInterstitialAd("retry_level"); });
  }
  if (CompleteViewRefs* complete = ui->completeView.get()) {
    if (engine::UIButton* next = complete->nextLevelBTN.get())
      next->onClick.Subscribe(this, [this] { TryShowInterstitialAd("next_level"); });
    if (engine::UIButton* noThanks = complete->NoThanksButton.get())
      noThanks->onClick.Subscribe(this, [this] { TryShowInterstitialAd("next_level"); });
  }
  if (ShopViewRefs* shop = ui->shopView.get()) {
    if (engine::UIButton* extra = shop->ExtraMoneyButton.get())
      extra->onClick.Subscribe(this, [this] { ShowRewardedForExtraMoney(); });
    // Both the holder and its inner button may be unassigned, so each is tested before
    // subscribing.
    if (RewardBuyButtonRefs* watch = shop->RewardWatchButton.get(); watch && watch->Button)
      watch->Button->onClick.Subscribe(this, [this] { ShowRewardedForBows(); });
  }
  if (engine::SceneObject* debug = ui->MediationDebuggerButton.get()) {
    if (auto* b = debug->GetComponent<engine::UIButton>()) {
      b->interactable = false;  // until the SDK reports it is initialised (see StateSetter)
      b->onClick.Subscribe(this, [] { engine::AdNetwork::Get().ShowMediationDebugger(); });
    }
  }
}

void AdsControlLogic::TryShowInterstitialAd(const std::string& placement) {
  // This is a request, not a promise: AdsShowLogic::ShowInterstitial refuses it while its wait
  // timer runs or fewer than two levels are complete.
  AppEvents::ShowInterstitialAds.Raise(placement, Level());
}

void AdsControlLogic::ShowRewardedForRevive() {
  // The placement sent here is the one ReceiveRevive compares with, so both must use the same
  // AdsFeature field. The other two rewarded requests are paired with their receivers in the same
  // way.
  if (adsFeature) AppEvents::ShowRewardedAds.Raise(adsFeature->REVIVE, Level());
}

void AdsControlLogic::ShowRewardedForExtraMoney() {
  if (adsFeature) AppEvents::ShowRewardedAds.Raise(adsFeature->SHOP_MONEY, Level());
}

void AdsControlLogic::ShowRewardedForBows() {
  if (adsFeature) AppEvents::ShowRewardedAds.Raise(adsFeature->SHOP_BOW, Level());
}

// ---- availability ----

engine::Routine AdsControlLogic::Poll() {
  for (;;) {
    // Checked before the first wait, so the flags are current as soon as polling starts and not
    // one interval later.
    StateSetter();
    co_await engine::WaitForSeconds(kPollSeconds);
  }
}

void AdsControlLogic::StateSetter() {
  AdsFeature* ads = adsFeature.get();
  if (!ads) return;
  engine::AdNetwork& network = engine::AdNetwork::Get();
  const bool rewardReady = network.IsReady(engine::AdFormat::Rewarded, ads->RewardedAdUnitId);
  // Buttons are touched only when readiness changes. The flag is stored before the loop because
  // UpdateRewardButtonState reads it from AdsFeature.
  if (rewardReady != ads->isRewardReady) {
    ads->isRewardReady = rewardReady;
    for (auto& button : ads->RewardedButtons) UpdateRewardButtonState(button.get());
  }
  // No button's look follows this flag, so it is written on every poll without a comparison.
  // ShowInterstitial reads it to decide whether to show an ad.
  ads->isInterstitialReady = network.IsReady(engine::AdFormat::Interstitial, ads->InterstitialAdUnitId);
  // Initialisation is noticed by polling, so the debugger button unlocks on the first poll after
  // it. Later polls set the same value again.
  if (UIFeature* ui = uiFeature.get(); ui && network.IsInitialized())
    if (engine::SceneObject* debug = ui->MediationDebuggerButton.get())
      if (auto* b = debug->GetComponent<engine::UIButton>()) b->interactable = true;
}

void AdsControlLogic::UpdateRewardButtonState(RewardedButtonRefs* rewardButton) {
  if (!rewardButton || !adsFeature) return;
  const bool ready = adsFeature->isRewardReady;
  // isActive remembers the look last applied, and a button already in the right state is left
  // alone.
  if (rewardButton->isActive == ready) return;
  rewardButton->isActive = ready;
  // The button stays clickable either way: a click with no ad ready ends in "not_available".
  if (engine::UICanvasGroup* group = rewardButton->CanvasGroup.get()) group->alpha = ready ? 1.0f : kDimmedAlpha;
}

// ---- receivers ----

void AdsControlLogic::SubscribeReceivers() {
  // All the receivers hear every closed ad, including those closed without a reward.
  // ReceiveShootGame and ReceiveRewardArrow act on that outcome too; the other four return at
  // once.
  AppEvents::ReceivedReward.Subscribe(this, [this](bool r, std::string p) { ReceiveRevive(r, p); });
  AppEvents::ReceivedReward.Subscribe(this, [this](bool r, std::string p) { ReceiveExtraMoney(r, p); });
  AppEvents::ReceivedReward.Subscribe(this, [this](bool r, std::string p) { ReceiveShootGame(r, p); });
  AppEvents::ReceivedReward.Subscribe(this, [this](bool r, std::string p) { ReceiveBowReward(r, p); });
  AppEvents::ReceivedReward.Subscribe(this, [this](bool r, std::string p) { ReceiveArrowUpgrade(r, p); });
  AppEvents::ReceivedReward.Subscribe(this, [this](bool r, std::string p) { ReceiveRewardArrow(r, p); });
}

void AdsControlLogic::ReceiveRevive(bool rewarded, const std::string& placement) {
  if (!rewarded || !adsFeature || placement != adsFeature->REVIVE) return;
  if (saveAndLoadData)
    saveAndLoadData->data.ContinueCount =
        StoredData::Added(saveAndLoadData->data.ContinueCount, 1, 0, StoredData::kMaxCount);
  // The kill events go out before the state returns to Running, so their handlers still run in the
  // state the level was in when the ad closed.
  if (enemyFeature) enemyFeature->OnKillEnemiesOnStage.Raise();
  if (bossFeature) bossFeature->OnKillBoss.Raise();
  if (levelFeature) levelFeature->ChangeState(EnumLevelState::Running);
}

void AdsControlLogic::ReceiveExtraMoney(bool rewarded, const std::string& placement) {
  if (!rewarded || !adsFeature || placement != adsFeature->SHOP_MONEY) return;
  // Without level settings the amount is 0; the money event is still raised, with 0.
  const int amount = levelFeature && levelFeature->Settings ? levelFeature->Settings->MoneyPerReward : 0;
  if (saveAndLoadData) saveAndLoadData->data.AddMoney(amount);
  if (uiFeature) uiFeature->OnMoneyAdd.Raise(amount);
}

void AdsControlLogic::ReceiveShootGame(bool rewarded, const std::string& placement) {
  if (!adsFeature || placement != adsFeature->SHOOT_GAME || !uiFeature) return;
  CompleteViewRefs* complete = uiFeature->completeView.get();
  engine::UIButton* shoot = complete ? complete->ShootButton.get() : nullptr;
  // Both outcomes are handled, since the complete screen has to move on either way. A reward pays
  // ShootReward and leaves the button visible but disabled; a cancelled ad hides the button.
  if (rewarded) {
    const int amount = levelFeature ? levelFeature->ShootReward : 0;
    if (saveAndLoadData) saveAndLoadData->data.AddMoney(amount);
    uiFeature->OnMoneyAdd.Raise(amount);
    if (shoot) shoot->SetEnabled(false);  // stays on screen showing the amount, no longer clickable
  } else if (shoot) {
    shoot->gameObject()->SetActive(false);
  }
  // Whatever the outcome, the next level button replaces the "no thanks" button, so the player has
  // a way forward.
  if (complete) {
    if (engine::UIButton* next = complete->nextLevelBTN.get()) next->gameObject()->SetActive(true);
    if (engine::UIButton* noThanks = complete->NoThanksButton.get()) noThanks->gameObject()->SetActive(false);
  }
}

void AdsControlLogic::ReceiveBowReward(bool rewarded, const std::string& placement) {
  if (!rewarded || !adsFeature || placement != adsFeature->SHOP_BOW) return;
  if (saveAndLoadData)
    saveAndLoadData->data.WatchedRewardAdCount =
        StoredData::Added(saveAndLoadData->data.WatchedRewardAdCount, 1, 0, StoredData::kMaxCount);
  // Raised after the count is stored, so a shop handler that reads the record sees the ad just
  // watched.
  if (shopFeature) shopFeature->OnRefresh.Raise();
}

void AdsControlLogic::ReceiveArrowUpgrade(bool rewarded, const std::string& placement) {
  // Any skill offer whose placement names an upgrade; the bare ARROW_UPGRADE placement is asked
  // for by no flow and grants nothing.
  if (!rewarded || placement.find("upgrade") == std::string::npos || !uiFeature) return;
  // The search above is a case-sensitive substring match, so this placement has to be excluded by
  // an exact comparison.
  if (adsFeature && placement == adsFeature->ARROW_UPGRADE) return;
  uiFeature->OnUpgradeArrow.Raise();
  if (UpgradeArrowViewRefs* view = uiFeature->upgradeArrowView.get()) {
    // A view with a UIView component is closed through its Hide; without one, the object is simply
    // deactivated.
    if (auto* v = view->gameObject()->GetComponent<engine::UIView>())
      v->Hide();
    else
      view->gameObject()->SetActive(false);
  }
}

void AdsControlLogic::ReceiveRewardArrow(bool rewarded, const std::string& placement) {
  if (!adsFeature || !uiFeature) return;
  // Left without a value on purpose: each branch below either sets it or returns, so it is never
  // read unset.
  EnumArrowType kind;
  if (placement == adsFeature->HOLY_ARROW)
    kind = EnumArrowType::Holy;
  else if (placement == adsFeature->DEMONIC_ARROW)
    kind = EnumArrowType::Demonic;
  else if (placement == adsFeature->DRAGON_ARROW)
    kind = EnumArrowType::Dragon;
  else
    return;
  // A legendary arrow offer that was closed without a reward is reported as skipped, and neither
  // the buttons nor the bow change.
  if (!rewarded) {
    uiFeature->OnSkipRewardArrow.Raise();
    return;
  }
  // Only the buttons of the granted kind stay active; those of all other kinds are switched off.
  if (PlayViewRefs* play = uiFeature->playView.get())
    for (auto& ref : play->SelectButtons)
      if (ArrowSelectButtonRefs* b = ref.get()) b->gameObject()->SetActive(b->type == kind);
  // The bow is told of the new type before OnGetRewardArrow announces the reward, so handlers of
  // the second event run after the switch.
  if (bowFeature) bowFeature->OnChangeArrowType.Raise(kind);
  uiFeature->OnGetRewardArrow.Raise(kind);
}
