#pragma once
// Turns game events into haptic impacts: single light, medium or heavy impacts on request, and
// trains of light pulses for freezing (5 over 0.5 s), electric shocks (15 over 1.5 s) and the
// player's walk (one every 0.35 s). Train waits are in scaled game time, so slow motion stretches
// them. Every pulse checks the saved flag VibrateOn; the haptics switch in the lobby
// (VibroFeature.Icon) shows and flips it.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

class VibroFeature;
class SaveAndLoadDataFeature;
class LevelFeature;
class PlayerFeature;
class EnvFeature;
class EnemyFeature;

class VibroLogic : public engine::Component {
  ENGINE_COMPONENT(VibroLogic)
 public:
  // One impact each; nothing while VibrateOn is false.
  void Light();
  void Medium();
  void Hard();
  // OnImage enabled when VibrateOn, OffImage when not; the background follows OnImage.
  void UpdateVibroState();
  // A click on the switch: inverts VibrateOn, shows it, raises OnVibrateLight.
  void SwitchState();

  engine::Routine ShortLightTrain();  // 5 pulses, 0.1 s apart
  engine::Routine LongLightTrain();   // 15 pulses, 0.1 s apart
  engine::Routine WalkTrain();        // after the walk starts, a pulse every 0.35 s while walking

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  bool On() const;
  engine::Routine LightTrain(float length);

  engine::Ref<VibroFeature> vibroFeature;
  engine::Ref<SaveAndLoadDataFeature> saveAndLoadData;
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<PlayerFeature> playerFeature;
  engine::Ref<EnvFeature> envFeature;
  engine::Ref<EnemyFeature> enemyFeature;
  bool subscribed_ = false;
};
