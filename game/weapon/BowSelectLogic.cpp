/*
 * Keeps bowFeature->CurrentBow an instance of the saved bow type. The player has to be loaded
 * first, because SetContainer then supplies the transform the bow is placed under. Level spawns
 * and bow switches both run UpdateCurrentBow, which ends by raising OnSpawnBow, and ReloadLogic
 * answers that by loading an arrow.
 */
#include "game/weapon/BowSelectLogic.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/core/BowFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/PlayerFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/level/PlayerRefs.h"
#include "game/weapon/BowRefs.h"
#include "game/weapon/BowSettings.h"

void BowSelectLogic::Awake() {
  engine::Scene* s = scene();
  bowFeature = s->Find<BowFeature>();
  playerFeature = s->Find<PlayerFeature>();
  levelFeature = s->Find<LevelFeature>();
  saveAndLoad = s->Find<SaveAndLoadDataFeature>();
  // Subscribed here and not in OnEnable, so the container is also set while this component is
  // disabled.
  if (playerFeature) playerFeature->OnPlayerLoaded.Subscribe(this, [this] { SetContainer(); });
}

// The only subscriptions of the game that are removed again: they follow the enabled state.
void BowSelectLogic::OnEnable() {
  if (levelFeature) levelFeature->OnLevelSpawn.Subscribe(this, [this] { UpdateCurrentBow(); });
  if (bowFeature) bowFeature->OnSwitchBow.Subscribe(this, [this] { UpdateCurrentBow(); });
}

void BowSelectLogic::OnDisable() {
  if (levelFeature) levelFeature->OnLevelSpawn.Unsubscribe(this);
  if (bowFeature) bowFeature->OnSwitchBow.Unsubscribe(this);
}

void BowSelectLogic::SetContainer() {
  PlayerRefs* player = playerFeature->player.get();
  if (player) bowFeature->bowTransform = player->BowContainer;
}

void BowSelectLogic::UpdateCurrentBow() {
  // The old bow goes before any check, so an exit without a new bow leaves CurrentBow null instead
  // of pointing to a destroyed one.
  if (BowRefs* old = bowFeature->CurrentBow.get()) scene()->Destroy(old->gameObject());
  bowFeature->CurrentBow = nullptr;
  engine::Transform* container = bowFeature->bowTransform.get();
  const BowSettings* settings = bowFeature->Settings.get();
  if (!container || !settings || !saveAndLoad) {
    engine::Log::Error("BOW: no bow container or no bow settings; no bow placed");
    return;
  }
  const EnumBowType wanted = saveAndLoad->data.selectedBow;
  for (const std::string& key : settings->BowList) {
    engine::SceneObject* t = engine::Assets::GetTemplate(key);
    BowRefs* refs = t ? t->GetComponent<BowRefs>() : nullptr;
    // The first template of the wanted type wins; keys without a usable template are skipped.
    if (!refs || refs->Type != wanted) continue;
    engine::SceneObject* bow = scene()->Instantiate(*t, container->gameObject());
    // Must be set before the raise below: ReloadLogic.Reload runs from it and reads CurrentBow to
    // trigger the animator.
    bowFeature->CurrentBow = bow->GetComponent<BowRefs>();
    if (bowFeature->OnSpawnBow.HasHandlers()) bowFeature->OnSpawnBow.Raise();
    return;
  }
  engine::Log::Error("BOW: BowSettings.BowList holds no bow of type " + std::to_string(static_cast<int>(wanted)));
}
