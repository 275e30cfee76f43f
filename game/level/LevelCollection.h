#pragma once
// Settings asset "LevelCollection": the level keys in play order and the folder they live in.
// A level is read from Folder + "/" + key. CountLevelSkipAfterLoop, IsTestMode and TestLevelKey
// are carried for the designers and not consulted by the game.
#include <string>
#include <vector>

#include "engine/core/JsonReader.h"

struct LevelCollection {
  std::string Folder = "Levels";
  int CountLevelSkipAfterLoop = 1;
  std::vector<std::string> Levels;
  bool IsTestMode = false;
  std::string TestLevelKey;

  std::string PathOf(const std::string& key) const { return Folder + "/" + key; }
};

inline void ReadJson(engine::JsonReader& r, LevelCollection& c) {
  r.Field("Folder", c.Folder);
  r.Field("CountLevelSkipAfterLoop", c.CountLevelSkipAfterLoop);
  r.Field("Levels", c.Levels);
  r.Field("IsTestMode", c.IsTestMode);
  r.Field("TestLevelKey", c.TestLevelKey);
}
