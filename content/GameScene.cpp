#include "content/GameScene.h"

#include "content/DeveloperSettings.h"

#include "content/enemies/EnemyTemplates.h"
#include "content/env/HazardTemplates.h"
#include "content/env/SummonTemplates.h"
#include "content/player/PlayerTemplate.h"
#include "content/scenery/KnownTemplates.h"
#include "content/scenery/SceneryTemplates.h"
#include "content/scenery/SkyTemplates.h"
#include "content/ui/GameScreens.h"
#include "content/ui/ShopScreen.h"
#include "content/ui/TutorialView.h"
#include "content/weapon/WeaponTemplates.h"
#include "engine/assets/Assets.h"
#include "engine/core/Scene.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/services/AdNetwork.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UISystem.h"
#include "game/core/AdsFeature.h"
#include "game/core/AnalyticsFeature.h"
#include "game/core/ArrowFeature.h"
#include "game/core/BossFeature.h"
#include "game/core/BowFeature.h"
#include "game/core/EnemyFeature.h"
#include "game/core/EnvFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/PlayerFeature.h"
#include "game/core/RateUsFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/ShopFeature.h"
#include "game/core/SlowMotionFeature.h"
#include "game/core/TutorialFeature.h"
#include "game/core/UIFeature.h"
#include "game/core/VibroFeature.h"
#include "game/economy/ArrowUpgradeLogic.h"
#include "game/economy/MoneyUpdateLogic.h"
#include "game/economy/OpenBarLogic.h"
#include "game/economy/RewardArrowLogic.h"
#include "game/economy/ShootGameLogic.h"
#include "game/economy/ShopInitLogic.h"
#include "game/economy/ShopOpenLogic.h"
#include "game/enemy/BossActivateLogic.h"
#include "game/enemy/BossAttacLogic.h"
#include "game/enemy/BossGetDamageLogic.h"
#include "game/enemy/BossInitLogic.h"
#include "game/enemy/BossMoveLogic.h"
#include "game/enemy/EnemyCollideReactionLogic.h"
#include "game/enemy/EnemyGetDamageLogic.h"
#include "game/enemy/EnemyMoveLogic.h"
#include "game/enemy/PlayerCaughtLogic.h"
#include "game/env/DayNightChangeLogic.h"
#include "game/env/DragonLogic.h"
#include "game/env/ExplodeObjectsLogic.h"
#include "game/env/HellPortalLogic.h"
#include "game/env/IceSpikesLogic.h"
#include "game/env/MeteorLogic.h"
#include "game/env/SkyLogic.h"
#include "game/env/SlowMotionLogic.h"
#include "game/env/SlowMotionSettings.h"
#include "game/env/TornadoLogic.h"
#include "game/env/WaterLogic.h"
#include "game/env/WeatherActivateLogic.h"
#include "game/feedback/AudioFeature.h"
#include "game/feedback/AudioOnOffButtonLogic.h"
#include "game/feedback/IconSwitchRefs.h"
#include "game/feedback/PlayerHitFlashLogic.h"
#include "game/feedback/VibroLogic.h"
#include "game/level/ChangeViewsLogic.h"
#include "game/level/CheatPanelLogic.h"
#include "game/level/EnemyActivateLogic.h"
#include "game/level/FPSDisplay.h"
#include "game/level/FirstTimeHintsLogic.h"
#include "game/level/InitLevelTextsLogic.h"
#include "game/level/InitStateButtonsLogic.h"
#include "game/level/LevelGenerationLogic.h"
#include "game/level/LevelSpawnLogic.h"
#include "game/level/LevelTimerLogic.h"
#include "game/level/PlayerMoveRotateLogic.h"
#include "game/level/ProgressBarLogic.h"
#include "game/level/StagesInitLogic.h"
#include "game/level/SubscribeStopPosLogic.h"
#include "game/services/AdsControlLogic.h"
#include "game/services/AdsSettings.h"
#include "game/services/AdsShowLogic.h"
#include "game/services/AnalyticsSettings.h"
#include "game/services/AppEvents.h"
#include "game/services/RateUsSettings.h"
#include "game/services/RateUsShowLogic.h"
#include "game/services/RewardedButtonRefs.h"
#include "game/services/SendAnalytickSystem.h"
#include "game/services/SociumInit.h"
#include "game/services/TrackionObject.h"
#include "game/services/TrackionSettings.h"
#include "game/tutorial/TutorLogic_01.h"
#include "game/tutorial/TutorLogic_02.h"
#include "game/tutorial/TutorLogic_03.h"
#include "game/tutorial/TutorLogic_04.h"
#include "game/tutorial/TutorLogic_05.h"
#include "game/tutorial/TutorLogic_06.h"
#include "game/tutorial/TutorLogic_07.h"
#include "game/tutorial/TutorLogic_08.h"
#include "game/tutorial/TutorialActivatorLogic.h"
#include "game/tutorial/TutorialSettings.h"
#include "game/weapon/ArrowCollisisonLogic.h"
#include "game/weapon/ArrowMoveLogic.h"
#include "game/weapon/ArrowOpenLogic.h"
#include "game/weapon/ArrowSelectLogic.h"
#include "game/weapon/ArrowSkillsInitLogic.h"
#include "game/weapon/BowSelectLogic.h"
#include "game/weapon/ReloadLogic.h"
#include "game/weapon/ShootLogic.h"

namespace content {
namespace {

template <class T>
T* Hub(engine::SceneObject* parent, const char* name) {
  return parent->AddChild(name)->AddComponent<T>();
}

// Stop-position triggers react to any collider that enters them; only the player may, so that
// arrows and enemies passing a later stop never move the run on.
void SetUpLayers() {
  engine::Physics::ResetSettings();
  for (int layer = 0; layer < 32; ++layer)
    if (layer != engine::Layers::Player) engine::Physics::IgnoreLayerCollision(engine::Layers::StopPosition, layer);
  // An arrow reacts to the first thing it touches. Enemies' (and the boss's) own triggers are there
  // to meet the player; arrows meet them through their body parts, which those triggers enclose.
  engine::Physics::IgnoreLayerCollision(engine::Layers::Arrow, engine::Layers::Enemy);
  // Arrows released together from one pose (a universe shot's copies) would otherwise stick in
  // each other.
  engine::Physics::IgnoreLayerCollision(engine::Layers::Arrow, engine::Layers::Arrow);
  // The arrow leaves the bow inside the archer's own body trigger; it never hits the archer.
  engine::Physics::IgnoreLayerCollision(engine::Layers::Arrow, engine::Layers::Player);
  // An enemy's own trigger looks for the player, the water it wades in and what the environment
  // throws at it. The ground it stands on and other enemies' triggers and bodies mean nothing to
  // it, and would be tested against it every step.
  for (int layer : {engine::Layers::Ground, engine::Layers::Ragdoll, engine::Layers::Enemy})
    engine::Physics::IgnoreLayerCollision(engine::Layers::Enemy, layer);
  // A tornado's triggers look for arrows, barrels and water (its funnel) and enemies' own
  // triggers (its foot). The bodies it carries inside its funnel, the ground it stands on and
  // other tornadoes mean nothing to it, and would be tested against it every step.
  for (int layer : {engine::Layers::Ragdoll, engine::Layers::Ground, engine::Layers::Tornado})
    engine::Physics::IgnoreLayerCollision(engine::Layers::Tornado, layer);
  // The sky over the player waits for arrows only (a body thrown high must not be tested against it).
  for (int layer = 0; layer < 32; ++layer)
    if (layer != engine::Layers::Arrow) engine::Physics::IgnoreLayerCollision(engine::Layers::Sky, layer);
}

void SetUpWorldLook(engine::SceneObject* world) {
  engine::RenderSettings::Reset();
  engine::SceneObject* sun = world->AddChild("Sun");
  sun->transform().SetLocalEulerAngles({50.0f, -30.0f, 0.0f});
  sun->AddComponent<engine::Light>();
}

}  // namespace

void RegisterTemplates() {
  RegisterPlayerTemplate();
  RegisterSceneryTemplates();
  RegisterEnemyTemplates();
  RegisterHazardTemplates();
  RegisterWeaponTemplates();
  RegisterSkyTemplates();
  RegisterSummonTemplates();
}

void BuildGameScene(engine::Scene& scene, const GameSceneOptions& options) {
  RegisterTemplates();
  AppEvents::ResetAll();
  SetUpLayers();

  // Everything is built under one inactive root and woken at the end, in child order: the
  // services first (the saved record is read before anything else wakes), then the hubs, the
  // screens and the behaviour components.
  engine::SceneObject* game = scene.CreateObject("Game");
  game->SetActive(false);

  engine::SceneObject* services = game->AddChild("Services");
  Hub<SaveAndLoadDataFeature>(services, "SaveAndLoad");
  auto* analytics = Hub<AnalyticsFeature>(services, "Analytics");
  if (auto s = engine::Assets::LoadSettings<AnalyticsSettings>("AnalyticsSettings"))
    analytics->SendInPackages = s->SendInPackages;
  auto* audio = Hub<AudioFeature>(services, "Audio");
  audio->CreateSourcePools();
  // The SDK starters, after the audio service: the social SDK, then attribution.
  Hub<SociumInit>(services, "Socium");
  auto* trackion = Hub<TrackionObject>(services, "Trackion");
  if (auto s = engine::Assets::LoadSettings<TrackionSettings>("TrackionSettings")) {
    trackion->devKey = s->devKey;
    trackion->appID = s->appID;
    trackion->UWPAppID = s->UWPAppID;
    trackion->isDebug = s->isDebug;
    trackion->getConversionData = s->getConversionData;
  }
  // On iOS attribution starts once the ad mediation SDK is up.
  trackion->isAdSdkInitialized = [] { return engine::AdNetwork::Get().IsInitialized(); };

  engine::SceneObject* hubs = game->AddChild("Hubs");
  auto* level = Hub<LevelFeature>(hubs, "LevelFeature");
  level->LevelCollection = engine::Assets::LoadSettings<LevelCollection>("LevelCollection");
  level->Settings = engine::Assets::LoadSettings<LevelSettings>("LevelSettings");
  Hub<EnemyFeature>(hubs, "EnemyFeature");
  Hub<BossFeature>(hubs, "BossFeature");
  Hub<BowFeature>(hubs, "BowFeature");
  Hub<ArrowFeature>(hubs, "ArrowFeature");
  Hub<EnvFeature>(hubs, "EnvFeature");
  auto* player = Hub<PlayerFeature>(hubs, "PlayerFeature");
  player->playerSettings = engine::Assets::LoadSettings<PlayerSettings>("PlayerSettings");
  auto* ui = Hub<UIFeature>(hubs, "UIFeature");
  auto* vibro = Hub<VibroFeature>(hubs, "VibroFeature");
  auto* shop = Hub<ShopFeature>(hubs, "ShopFeature");
  auto* rateUs = Hub<RateUsFeature>(hubs, "RateUsFeature");
  rateUs->Settings = engine::Assets::LoadSettings<RateUsSettings>("RateUsSettings");
  auto* ads = Hub<AdsFeature>(hubs, "AdsFeature");
  ads->Settings = engine::Assets::LoadSettings<AdsSettings>("AdsSettings");
  auto* tutorial = Hub<TutorialFeature>(hubs, "TutorialFeature");
  tutorial->settings = engine::Assets::LoadSettings<TutorialSettings>("TutorialSettings");
  auto* slowMotion = Hub<SlowMotionFeature>(hubs, "SlowMotionFeature");
  slowMotion->settings = engine::Assets::LoadSettings<SlowMotionSettings>("SlowMotionSettings");

  engine::SceneObject* world = game->AddChild("World");
  SetUpWorldLook(world);

  engine::SceneObject* canvas = game->AddChild("Canvas");
  engine::UICanvas::AddTo(*canvas, 0);
  // Developer aids only in development builds, and each can be switched off in its settings.
  auto dev = engine::Assets::LoadSettings<DeveloperSettings>("DeveloperSettings");
  const bool cheatPanel = options.developerBuild && dev && dev->cheatPanel;
  const bool fpsDisplay = options.developerBuild && dev && dev->fpsDisplay;
  ui::BuildGameScreens(canvas, *ui, vibro, {cheatPanel, level->Settings ? level->Settings->MoneyPerReward : 300});
  if (ui->shopView) ui::BuildShopStage(world, *shop, *ui->shopView);
  scene.System<engine::UISystem>();

  engine::SceneObject* logic = game->AddChild("Logic");
  logic->AddComponent<LevelGenerationLogic>()->templateRoles = [](const std::string& key) {
    return content::RoleOfLevelTemplate(key);
  };
  logic->AddComponent<LevelSpawnLogic>();
  logic->AddComponent<ChangeViewsLogic>();
  logic->AddComponent<InitStateButtonsLogic>();
  logic->AddComponent<InitLevelTextsLogic>();
  logic->AddComponent<LevelTimerLogic>();
  logic->AddComponent<ProgressBarLogic>();
  logic->AddComponent<MoneyUpdateLogic>();
  logic->AddComponent<SubscribeStopPosLogic>();
  logic->AddComponent<StagesInitLogic>();
  logic->AddComponent<EnemyActivateLogic>();
  logic->AddComponent<PlayerMoveRotateLogic>();
  logic->AddComponent<EnemyMoveLogic>();
  logic->AddComponent<EnemyCollideReactionLogic>();
  logic->AddComponent<EnemyGetDamageLogic>();
  logic->AddComponent<BowSelectLogic>();
  logic->AddComponent<ReloadLogic>();
  logic->AddComponent<ShootLogic>();
  logic->AddComponent<ArrowSelectLogic>();
  logic->AddComponent<ArrowOpenLogic>();
  logic->AddComponent<ArrowSkillsInitLogic>();
  logic->AddComponent<ArrowMoveLogic>();
  logic->AddComponent<ArrowCollisisonLogic>();
  logic->AddComponent<SendAnalytickSystem>();
  logic->AddComponent<RateUsShowLogic>();
  logic->AddComponent<WaterLogic>();
  logic->AddComponent<ExplodeObjectsLogic>();
  logic->AddComponent<TornadoLogic>();
  logic->AddComponent<BossInitLogic>();
  logic->AddComponent<BossActivateLogic>();
  logic->AddComponent<BossMoveLogic>();
  logic->AddComponent<BossAttacLogic>();
  logic->AddComponent<BossGetDamageLogic>();
  logic->AddComponent<SkyLogic>();
  logic->AddComponent<DayNightChangeLogic>();
  logic->AddComponent<WeatherActivateLogic>();
  logic->AddComponent<MeteorLogic>();
  logic->AddComponent<IceSpikesLogic>();
  logic->AddComponent<HellPortalLogic>();
  logic->AddComponent<DragonLogic>();
  logic->AddComponent<SlowMotionLogic>();
  logic->AddComponent<VibroLogic>();
  ui->audioIcon->gameObject()->AddComponent<AudioOnOffButtonLogic>();
  // Ads: the network's callbacks are delivered at the start of each frame.
  scene.System<engine::AdNetworkSystem>();
  if (FailViewRefs* fail = ui->failView.get())
    if (engine::UIButton* revive = fail->ReviveButton.get())
      if (auto* refs = revive->gameObject()->GetComponent<RewardedButtonRefs>())
        ads->RewardedButtons.emplace_back(refs);
  logic->AddComponent<AdsShowLogic>();
  logic->AddComponent<AdsControlLogic>();
  if (cheatPanel) logic->AddComponent<CheatPanelLogic>();
  if (fpsDisplay) logic->AddComponent<FPSDisplay>();
  // Economy: the bonus shot, the unlock bar and the skill offers.
  logic->AddComponent<ShootGameLogic>();
  logic->AddComponent<OpenBarLogic>();
  logic->AddComponent<ArrowUpgradeLogic>();
  // A loss that reads (the attack played out, the red flash and the shake) and the first-time hints.
  logic->AddComponent<PlayerCaughtLogic>();
  logic->AddComponent<PlayerHitFlashLogic>();
  logic->AddComponent<FirstTimeHintsLogic>();
  // The bow shop; its two ad buttons follow the ads' availability.
  if (ShopViewRefs* shopView = ui->shopView.get()) {
    for (engine::UIButton* b : {shopView->ExtraMoneyButton.get(),
                                shopView->RewardWatchButton ? shopView->RewardWatchButton->Button.get() : nullptr})
      if (auto* refs = b ? b->gameObject()->GetComponent<RewardedButtonRefs>() : nullptr)
        ads->RewardedButtons.emplace_back(refs);
  }
  logic->AddComponent<ShopOpenLogic>();
  logic->AddComponent<ShopInitLogic>();
  // The tutorial: its overlay on the play screen, the activator and the eight steps.
  if (PlayViewRefs* play = ui->playView.get()) ui::BuildTutorialView(*tutorial, *play);
  logic->AddComponent<TutorialActivatorLogic>();
  logic->AddComponent<TutorLogic_01>();
  logic->AddComponent<TutorLogic_02>();
  logic->AddComponent<TutorLogic_03>();
  logic->AddComponent<TutorLogic_04>();
  logic->AddComponent<TutorLogic_05>();
  logic->AddComponent<TutorLogic_06>();
  logic->AddComponent<TutorLogic_07>();
  logic->AddComponent<TutorLogic_08>();
  // The legendary-arrow offer in the lobby; its shoot button dims while no rewarded ad is ready.
  if (RewardArrowViewRefs* reward = ui->rewardArrowView.get())
    if (engine::UIButton* yes = reward->BtnYes.get())
      if (auto* refs = yes->gameObject()->GetComponent<RewardedButtonRefs>()) ads->RewardedButtons.emplace_back(refs);
  logic->AddComponent<RewardArrowLogic>();

  game->SetActive(true);
}

}  // namespace content
