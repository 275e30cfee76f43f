#pragma once
// One-line hints that the first levels show once each, remembered in the preference store under
// their own keys (never in the saved record), so a restart of the game does not repeat them:
// - the first body hit that knocks an enemy down for a while (it will get up): aim for the head;
// - an unlocked arrow kind's button appearing on the play screen for the first time: its name
//   and what it does (on a returning player's first run, the newest of the open kinds).
// A hint fades in over the play screen, stays kShowSeconds and fades out; it goes with the run.
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/weapon/EnumArrowType.h"

class LevelFeature;
class EnemyFeature;
class UIFeature;
class ArrowFeature;
class EnemyRefs;
class RagdollPartRefs;

class FirstTimeHintsLogic : public engine::Component {
  ENGINE_COMPONENT(FirstTimeHintsLogic)
 public:
  // Preference keys; a key holding "1" means its hint has been shown.
  static constexpr const char* kKnockDownKey = "Hint.KnockDown";
  static std::string NewArrowKey(EnumArrowType type);
  // What the line says about a kind (empty for a kind that gets no line).
  static std::string ArrowPower(EnumArrowType type);

  static constexpr float kShowSeconds = 3.5f;
  static constexpr float kFadeSeconds = 0.25f;

  void TryKnockDownHint(EnemyRefs* enemy, RagdollPartRefs* hitPart, bool isAfterWakeUp);
  void TryNewArrowHint();
  // Shows the line (rich text allowed) and marks the key as shown; `plain` goes to the trace.
  // The line goes into the room the label keeps (kTextRoom), as a hint shows in the middle of a
  // fight; the mark's save writes the preference file through, once per player and hint.
  void ShowHint(const std::string& key, std::string_view id, std::string_view text, std::string_view plain);
  static constexpr size_t kTextRoom = 160;
  void HideHint();

 protected:
  void Awake() override;

 private:
  engine::Routine HintRoutine();
  void MakeTextRoom();  // the label's room for a line, made as a run starts or ends

  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<EnemyFeature> enemyFeature;
  engine::Ref<UIFeature> uiFeature;
  engine::Ref<ArrowFeature> arrowFeature;
  engine::RoutineHandle hintCoroutine;
};
