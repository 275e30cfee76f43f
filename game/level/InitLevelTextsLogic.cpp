/*
 * Refreshes the lobby caption whenever OnLevelSpawn is raised, with the number from the saved
 * record and the boss flag from the spawned level.
 */
#include "game/level/InitLevelTextsLogic.h"

#include "engine/core/Scene.h"
#include "game/core/LevelFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/UIFeature.h"
#include "game/level/LobbyViewRefs.h"

void InitLevelTextsLogic::Awake() {
  engine::Scene* s = scene();
  uiFeature = s->Find<UIFeature>();
  levelFeature = s->Find<LevelFeature>();
  saveAndLoad = s->Find<SaveAndLoadDataFeature>();
  if (levelFeature) levelFeature->OnLevelSpawn.Subscribe(this, [this] { InitTexts(); });
}

void InitLevelTextsLogic::InitTexts() {
  LobbyViewRefs* lobby = uiFeature ? uiFeature->lobbyView.get() : nullptr;
  if (!lobby || !lobby->levelTXT || !lobby->boss_levelTXT || !saveAndLoad) return;
  lobby->levelTXT->SetText("LEVEL " + std::to_string(saveAndLoad->data.LevelNumber()));
  // Both captions are first put back to the plain case, so a boss caption from the level before
  // does not stay; a boss level then swaps them.
  lobby->levelTXT->gameObject()->SetActive(true);
  lobby->boss_levelTXT->gameObject()->SetActive(false);
  if (levelFeature->level && levelFeature->level->isBoss) {
    lobby->levelTXT->gameObject()->SetActive(false);
    lobby->boss_levelTXT->gameObject()->SetActive(true);
  }
}
