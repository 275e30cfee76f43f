#pragma once
// Hub of the level and the run state.
//
// The first level build must not finish before the settings loads and the player exist: the level
// builder awaits SettingsReady (game/core/SettingsReady.h) before it builds.
#include <memory>
#include <string>

#include "engine/core/Channel.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/core/EnumLevelState.h"
#include "game/level/LevelCollection.h"
#include "game/level/LevelRefs.h"
#include "game/level/LevelSettings.h"

class LevelFeature : public engine::Component {
  ENGINE_COMPONENT(LevelFeature)
 public:
  // The run state changed (state holds the new value); by ChangeState, this hub's first frame and the
  // state buttons. No arguments.
  engine::Channel<> OnStateChanged{"LevelFeature", "OnStateChanged"};
  // A new level has been built and level is set; by LevelSpawnLogic. No arguments.
  engine::Channel<> OnLevelSpawn{"LevelFeature", "OnLevelSpawn"};
  // Request to replace the current level by a fresh build; by the Next/No-thanks/Retry/Restart buttons
  // and the developer panel. No arguments.
  engine::Channel<> OnNextLevelLoad{"LevelFeature", "OnNextLevelLoad"};
  // A level build is starting and the current level is about to be destroyed; by LevelSpawnLogic. No
  // arguments.
  engine::Channel<> OnStartSpawnNextlevel{"LevelFeature", "OnStartSpawnNextlevel"};
  // Build the level with this key; invoked by LevelSpawnLogic, one handler (the level generator). The
  // key is valid during the call; the returned task finishes when the level is built.
  engine::TaskChannel<std::string> OnGenerateLevel{"LevelFeature", "OnGenerateLevel"};

  std::shared_ptr<::LevelCollection> LevelCollection;  // designer-set (assets/LevelCollection.json)
  std::shared_ptr<LevelSettings> Settings;             // designer-set (assets/LevelSettings.json)
  int MoneyPerLevel = 0;                               // reward of the current level, set when it has been built
  int ShootReward = 0;                                 // bonus-shot payment last computed
  bool isLevelSpawn = false;
  engine::Ref<LevelRefs> level;  // root of the current level
  EnumLevelState state = EnumLevelState::None;

  // Stores newState, then raises OnStateChanged; the same state raises again, and no transition is
  // refused. Also writes a "state" trace record.
  void ChangeState(EnumLevelState newState);

 protected:
  void Start() override;  // first frame: Lobby
};
