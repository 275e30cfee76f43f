/*
 * Drives the device's haptics from game events and keeps the haptics switch in step with the saved
 * VibrateOn flag. Waking finds the components, and the first enable subscribes to their channels.
 * Single impacts go straight to Light, Medium or Hard, while freezing, shocks and walking start
 * coroutines that call Light repeatedly. All impacts pass the check in On, so flipping the flag
 * also affects trains already running.
 */
#include "game/feedback/VibroLogic.h"

#include "engine/core/Scene.h"
#include "engine/platform/Haptics.h"
#include "game/core/EnemyFeature.h"
#include "game/core/EnvFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/PlayerFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/VibroFeature.h"
#include "game/feedback/IconSwitchRefs.h"
#include "game/level/PlayerRefs.h"
#include "game/level/PlayerSettings.h"

namespace {
constexpr float kPulseGap = 0.1f;    // seconds of game time between the pulses of a light train
constexpr float kShortTrain = 0.5f;  // freezing
constexpr float kLongTrain = 1.5f;   // shocks
constexpr float kStepGap = 0.35f;    // walking
constexpr float kAfterWalkStart = 0.01f;
}  // namespace

void VibroLogic::Awake() {
  engine::Scene* s = scene();
  vibroFeature = s->Find<VibroFeature>();
  saveAndLoadData = s->Find<SaveAndLoadDataFeature>();
  levelFeature = s->Find<LevelFeature>();
  playerFeature = s->Find<PlayerFeature>();
  envFeature = s->Find<EnvFeature>();
  enemyFeature = s->Find<EnemyFeature>();
  // The switch is drawn when a level spawns, not on wake.
  if (levelFeature) levelFeature->OnLevelSpawn.Subscribe(this, [this] { UpdateVibroState(); });
}

void VibroLogic::OnEnable() {
  // Enabling again must not subscribe twice, or every event would give two impacts and one click
  // would flip the flag back and forth.
  if (subscribed_) return;
  subscribed_ = true;
  if (VibroFeature* vibro = vibroFeature.get()) {
    vibro->OnVibrateLight.Subscribe(this, [this] { Light(); });
    vibro->OnVibrateMedium.Subscribe(this, [this] { Medium(); });
    vibro->OnVibrateHard.Subscribe(this, [this] { Hard(); });
  }
  if (playerFeature) playerFeature->OnMove.Subscribe(this, [this] { StartCoroutine(WalkTrain()); });
  if (EnemyFeature* enemy = enemyFeature.get()) {
    // The event's arguments are not needed. Each event starts its own train, so trains from close
    // events can overlap.
    enemy->OnFreezeEnemy.Subscribe(this, [this](EnemyRefs*, bool) { StartCoroutine(ShortLightTrain()); });
    enemy->OnShockEnemy.Subscribe(this, [this](EnemyRefs*, float) { StartCoroutine(LongLightTrain()); });
  }
  if (EnvFeature* env = envFeature.get()) {
    env->OnWaterFreeze.Subscribe(this, [this] { StartCoroutine(ShortLightTrain()); });
    env->OnWaterElectro.Subscribe(this, [this] { StartCoroutine(LongLightTrain()); });
    env->OnExplode.Subscribe(this, [this] { Hard(); });
  }
  IconSwitchRefs* icon = vibroFeature ? vibroFeature->Icon.get() : nullptr;
  if (icon && icon->ButtonSwitch) icon->ButtonSwitch->onClick.Subscribe(this, [this] { SwitchState(); });
}

bool VibroLogic::On() const {
  const SaveAndLoadDataFeature* save = saveAndLoadData.get();
  // Without a save component haptics count as off.
  return save && save->data.VibrateOn;
}

void VibroLogic::Light() {
  if (On()) engine::Haptics::Play(engine::HapticImpact::Light);
}

void VibroLogic::Medium() {
  if (On()) engine::Haptics::Play(engine::HapticImpact::Medium);
}

void VibroLogic::Hard() {
  if (On()) engine::Haptics::Play(engine::HapticImpact::Heavy);
}

void VibroLogic::UpdateVibroState() {
  IconSwitchRefs* icon = vibroFeature ? vibroFeature->Icon.get() : nullptr;
  if (!icon) return;
  const bool on = On();
  if (icon->OnImage) icon->OnImage->SetEnabled(on);
  if (icon->OffImage) icon->OffImage->SetEnabled(!on);
  // Depends on OnImage having been updated above, since the colour is chosen from its enabled
  // state.
  if (icon->BG) icon->BG->SetColor(icon->OnImage && icon->OnImage->enabled() ? icon->ColorOn : icon->ColorOff);
}

void VibroLogic::SwitchState() {
  SaveAndLoadDataFeature* save = saveAndLoadData.get();
  if (!save) return;
  // The flag changes before the redraw and the raise, because both lead back to On.
  save->data.VibrateOn = !save->data.VibrateOn;
  UpdateVibroState();
  // One pulse when haptics have just been turned on; the pulse checks the flag, so none when off.
  if (VibroFeature* vibro = vibroFeature.get(); vibro && vibro->OnVibrateLight.HasHandlers())
    vibro->OnVibrateLight.Raise();
}

engine::Routine VibroLogic::LightTrain(float length) {
  // Counted in steps rather than summed floats, so a 0.5 s train is five pulses, not six.
  const int pulses = static_cast<int>(length / kPulseGap + 0.5f);
  // Turning haptics off midway silences the remaining pulses, but the train still runs out its
  // full time. The wait also follows the last pulse, so five pulses take 0.5 s in all.
  for (int i = 0; i < pulses; ++i) {
    Light();
    co_await engine::WaitForSeconds(kPulseGap);  // scaled game time
  }
}

engine::Routine VibroLogic::ShortLightTrain() {
  // Hands back the LightTrain routine itself: 0.5 / 0.1 + 0.5 is about 5.5, cut to 5 pulses.
  return LightTrain(kShortTrain);
}

engine::Routine VibroLogic::LongLightTrain() {
  // By the same rounding 1.5 / 0.1 + 0.5 is about 15.5, cut to 15 pulses.
  return LightTrain(kLongTrain);
}

engine::Routine VibroLogic::WalkTrain() {
  const PlayerFeature* players = playerFeature.get();
  const PlayerSettings* settings = players ? players->playerSettings.get() : nullptr;
  // The loop ends at the first check that finds isMove false, so that check is held back until
  // just past the start delay. Without settings the wait is only 0.01 s.
  co_await engine::WaitForSeconds((settings ? settings->startMoveDelay : 0.0f) + kAfterWalkStart);  // scaled
  for (;;) {
    // Looked up again on each step, because the player may have gone or been replaced during the
    // wait.
    const PlayerRefs* player = playerFeature ? playerFeature->player.get() : nullptr;
    if (!player || !player->isMove) break;
    Light();
    co_await engine::WaitForSeconds(kStepGap);  // scaled game time
  }
}
