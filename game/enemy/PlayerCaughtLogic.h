#pragma once
// The moment an enemy or the boss catches the player, played out before the run fails: the
// attacker is set back to stand in full view in front of the camera, facing it, its "Attack"
// swing (set by the attacker's own logic) plays, the blow lands at the swing's height
// (EnemyFeature.OnPlayerHit: the red flash and the shake), and then the run becomes LevelFailed.
// The player's shots are off meanwhile. Restart or a new level build cuts it short; a state that
// has already left Running (the restart button) is not changed.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"

class LevelFeature;
class EnemyFeature;
class UIFeature;

class PlayerCaughtLogic : public engine::Component {
  ENGINE_COMPONENT(PlayerCaughtLogic)
 public:
  static constexpr float kStepBackSeconds = 0.15f;   // into view
  static constexpr float kBlowSeconds = 0.32f;       // from the catch to the blow (the swing's peak)
  static constexpr float kAfterBlowSeconds = 0.55f;  // from the blow to the fail screen

  // How far in front of the camera an attacker of this height stands so that most of it is in
  // view: the camera looks down from eyeHeight (metres above the attacker's feet).
  static float ViewDistance(float height, float eyeHeight);

  void PlayerCaught(engine::SceneObject* attacker);

 protected:
  void Awake() override;

 private:
  engine::Routine PlayOut(engine::Ref<engine::SceneObject> attacker);
  void StepIntoView(engine::SceneObject& attacker);
  void SetShotsLocked(bool locked);
  void End();

  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<EnemyFeature> enemyFeature;
  engine::Ref<UIFeature> uiFeature;
  bool lockedShots_ = false;
};
