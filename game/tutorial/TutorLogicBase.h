#pragma once
// What the eight tutorial steps share: the hubs they use, the handle of the running routine, and
// the pieces of a step's course (block the controls and the enemies, ask for an arrow kind, show
// an aim mark and wait for its tap, give everything back). Each step (TutorLogic_01 ... _08) is
// a component of its own that listens to its slot of TutorialFeature.tutorActions and writes its
// course as the routine TutorActions(); waits poll once a frame, in scaled game time.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/tutorial/AimRefs.h"
#include "game/weapon/EnumArrowSkills.h"
#include "game/weapon/EnumArrowType.h"

class TutorialFeature;
class LevelFeature;
class UIFeature;
class EnemyFeature;
class BowFeature;
class SaveAndLoadDataFeature;
class PlayerFeature;
class ArrowFeature;
class EnvFeature;
namespace engine {
class SceneObject;
}

class TutorLogicBase : public engine::Component {
 public:
  // Starts the step from its beginning: its aims hidden and untapped, the routine running.
  void Activate();
  // Stops the running routine (at the next level's build); what it blocked stays blocked.
  void ResetCoroutine();

  engine::RoutineHandle TutorCoroutine;  // the running routine, or none

 protected:
  // slot: the entry of tutorActions this step listens to; aims: its array in TutorialFeature.
  TutorLogicBase(int slot, std::vector<engine::Ref<AimRefs>> TutorialFeature::*aims) : slot_(slot), aims_(aims) {}

  void Awake() override;
  void OnEnable() override;

  virtual engine::Routine TutorActions() = 0;

  // ---- the pieces of a course ----
  // Holds while the run has not begun (the step waits in the lobby).
  engine::WaitUntil WhileInLobby();
  // Disables the arrow buttons 0..lastButton and the shoot area, and the player's turning when
  // rotation is set. Unblock enables the same again.
  void Block(int lastButton, bool rotation);
  void Unblock(int lastButton, bool rotation);
  void StopEnemies();
  void MoveEnemies();
  // Enables the button, writes and shows the instruction line and shows the hint; the returned
  // wait holds until that kind is loaded. EndChoice disables the button and hides line and hint.
  engine::WaitUntil BeginChoice(int button, EnumArrowType arrow, const char* text, engine::SceneObject* hint);
  void EndChoice(int button, engine::SceneObject* hint);
  // Shows aim i of the step and wires its tap; the returned wait holds until it has been tapped.
  engine::WaitUntil ShowAim(int i);
  // The common finish: the blocked controls back, the enemies walking, the overlay going away.
  void Finish(int lastButton, bool rotation);
  // The overlay goes away (animated).
  void HideView();
  engine::SceneObject* Hint(engine::Ref<engine::SceneObject> TutorialFeature::*hint) const;
  void ShowChooseText(const char* text);
  void HideChooseText();
  void SetButton(int index, bool enabled);
  void SetShootArea(bool enabled);
  bool HasSkill(EnumArrowSkills skill) const;
  EnumArrowType LoadedArrow() const;
  AimRefs* Aim(int i) const;
  void Info(const char* line) const;

  engine::Ref<TutorialFeature> tutorialFeature;
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<UIFeature> uiFeature;
  engine::Ref<EnemyFeature> enemyFeature;
  engine::Ref<BowFeature> bowFeature;
  engine::Ref<SaveAndLoadDataFeature> saveAndLoad;
  engine::Ref<PlayerFeature> playerFeature;
  engine::Ref<ArrowFeature> arrowFeature;
  engine::Ref<EnvFeature> envFeature;

 private:
  void OnAimTap(AimRefs& aim);

  int slot_ = 0;
  std::vector<engine::Ref<AimRefs>> TutorialFeature::*aims_ = nullptr;
  bool subscribed_ = false;
};
