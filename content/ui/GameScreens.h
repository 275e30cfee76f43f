#pragma once
// The game's screens on the main canvas: level load, lobby, money, play, progress bar,
// complete, fail, the ad tap blocker and the developer panel. Each screen's reference holder is
// stored in UIFeature (and VibroFeature for the haptics switch), and every button is registered
// under its hub field path ("lobbyView.StartButton", ...) for scenarios and the bot.
namespace engine {
class SceneObject;
}
class UIFeature;
class VibroFeature;

namespace content::ui {

struct ScreenOptions {
  bool developerPanel = true;
  int moneyPerReward = 300;  // shown on the shop's extra-money button
};

void BuildGameScreens(engine::SceneObject* canvas, UIFeature& ui, VibroFeature* vibro, const ScreenOptions& options);

}  // namespace content::ui
