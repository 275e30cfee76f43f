#pragma once
// Hub of the screens and UI events. The view references are designer-set by the scene assembly.
// Buttons and panels are held as their scene objects.
#include "engine/core/Channel.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIImage.h"
#include "game/economy/MoneyViewRefs.h"
#include "game/economy/OpenBarRefs.h"
#include "game/economy/RewardArrowViewRefs.h"
#include "game/economy/ShopViewRefs.h"
#include "game/economy/UpgradeArrowViewRefs.h"
#include "game/feedback/IconSwitchRefs.h"
#include "game/level/CompleteViewRefs.h"
#include "game/level/FailViewRefs.h"
#include "game/level/HintViewRefs.h"
#include "game/level/LevelLoadViewRefs.h"
#include "game/level/LobbyViewRefs.h"
#include "game/level/PlayViewRefs.h"
#include "game/level/ProgressBarView.h"
#include "game/services/RateUsViewRefs.h"
#include "game/weapon/ArrowRefs.h"
#include "game/weapon/EnumArrowType.h"

class UIFeature : public engine::Component {
  ENGINE_COMPONENT(UIFeature)
 public:
  // A run has begun; by the Start button and the reward-arrow offer. No arguments.
  engine::Channel<> OnLevelStart{"UIFeature", "OnLevelStart"};
  // A run ended (true: level complete, by ChangeViewsLogic; false: given up with Retry).
  engine::Channel<bool> OnLevelEnd{"UIFeature", "OnLevelEnd"};
  // The player restarted the running level; by the Restart button. No arguments.
  engine::Channel<> OnLevelRestart{"UIFeature", "OnLevelRestart"};
  // Refresh the money display; by the shop. No arguments.
  engine::Channel<> OnUpdateMoney{"UIFeature", "OnUpdateMoney"};
  // This much money was added; by the unlock bar and the ad rewards.
  engine::Channel<int> OnMoneyAdd{"UIFeature", "OnMoneyAdd"};
  // Offer an arrow upgrade; by OpenBarLogic. No arguments.
  engine::Channel<> OnShowArrowUpgrade{"UIFeature", "OnShowArrowUpgrade"};
  // Apply the offered upgrade; by ArrowUpgradeLogic and the upgrade ad reward. No arguments.
  engine::Channel<> OnUpgradeArrow{"UIFeature", "OnUpgradeArrow"};
  // The skill of this arrow kind was activated; by ArrowUpgradeLogic.UpgradeArrow.
  engine::Channel<EnumArrowType> OnActivateSkill{"UIFeature", "OnActivateSkill"};
  // The player earned this reward arrow; by the ad reward.
  engine::Channel<EnumArrowType> OnGetRewardArrow{"UIFeature", "OnGetRewardArrow"};
  // The reward-arrow offer was declined; by the ads. No arguments.
  engine::Channel<> OnSkipRewardArrow{"UIFeature", "OnSkipRewardArrow"};

  engine::Ref<LevelLoadViewRefs> levelLoadView;
  engine::Ref<LobbyViewRefs> lobbyView;
  engine::Ref<PlayViewRefs> playView;
  engine::Ref<ProgressBarView> progressBarView;
  engine::Ref<CompleteViewRefs> completeView;
  engine::Ref<FailViewRefs> failView;
  engine::Ref<MoneyViewRefs> moneyView;
  engine::Ref<RateUsViewRefs> rateUsView;
  engine::Ref<ShopViewRefs> shopView;
  engine::Ref<UpgradeArrowViewRefs> upgradeArrowView;
  engine::Ref<RewardArrowViewRefs> rewardArrowView;
  engine::Ref<OpenBarRefs> openBar;
  engine::Ref<IconSwitchRefs> audioIcon;                // sound on/off switch
  engine::Ref<engine::SceneObject> AdsClickBlockPanel;  // swallows taps around an advertisement
  engine::Ref<ArrowRefs> CurrentOpenArrow;              // arrow being unlocked next
  engine::Ref<engine::SceneObject> MediationDebuggerButton;
  engine::Ref<engine::SceneObject> PrevLevelButton;
  engine::Ref<engine::SceneObject> NextLevelButton;
  engine::Ref<HintViewRefs> hintView;        // the one-line hint over the play screen
  engine::Ref<engine::UIImage> AttackFlash;  // the red flash of a caught player's blow
};
