/*
 * Carries a tutorial step from an event to its course. TutorialFeature raises the action of slot_,
 * Activate clears the step's marks and starts TutorActions, and the helpers give that course
 * WaitUntil objects to await. ShowAim wires a mark's tap to OnAimTap, which passes the shot to
 * BowFeature and sets isClicked, the flag the wait reads. Awake has to fill the hub references
 * before OnEnable can subscribe through them.
 */
#include "game/tutorial/TutorLogicBase.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/UIButton.h"
#include "game/core/ArrowFeature.h"
#include "game/core/BowFeature.h"
#include "game/core/EnemyFeature.h"
#include "game/core/EnvFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/PlayerFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/TutorialFeature.h"
#include "game/core/UIFeature.h"
#include "game/level/PlayViewRefs.h"
#include "game/level/PlayerRefs.h"
#include "game/weapon/ArrowSelectButtonRefs.h"

void TutorLogicBase::Awake() {
  engine::Scene* s = scene();
  tutorialFeature = s->Find<TutorialFeature>();
  levelFeature = s->Find<LevelFeature>();
  uiFeature = s->Find<UIFeature>();
  enemyFeature = s->Find<EnemyFeature>();
  bowFeature = s->Find<BowFeature>();
  saveAndLoad = s->Find<SaveAndLoadDataFeature>();
  playerFeature = s->Find<PlayerFeature>();
  arrowFeature = s->Find<ArrowFeature>();
  envFeature = s->Find<EnvFeature>();
}

void TutorLogicBase::OnEnable() {
  TutorialFeature* tutorial = tutorialFeature.get();
  // The flag keeps a re-enabled step from subscribing twice and so starting twice per raise. The
  // range check guards the index into tutorActions below.
  if (subscribed_ || !tutorial || slot_ < 0 || slot_ >= TutorialFeature::kSlots) return;
  subscribed_ = true;
  tutorial->OnResetTutorCoroutines.Subscribe(this, [this] { ResetCoroutine(); });
  tutorial->tutorActions[static_cast<size_t>(slot_)].Subscribe(this, [this] { Activate(); });
}

void TutorLogicBase::Activate() {
  if (TutorialFeature* tutorial = tutorialFeature.get()) {
    // aims_ is a pointer to a member, so this walks only the array given to the step's
    // constructor.
    for (engine::Ref<AimRefs>& ref : tutorial->*aims_) {
      if (AimRefs* aim = ref.get()) {
        aim->gameObject()->SetActive(false);
        aim->isClicked = false;
      }
    }
  }
  ResetCoroutine();  // a step started again begins from its start
  TutorCoroutine = StartCoroutine(TutorActions());
}

void TutorLogicBase::ResetCoroutine() {
  if (TutorCoroutine) StopCoroutine(TutorCoroutine);
  // Emptying the handle makes a second reset do nothing until Activate stores a new routine.
  TutorCoroutine = {};
}

engine::WaitUntil TutorLogicBase::WhileInLobby() {
  return engine::WaitUntil([this] {
    LevelFeature* level = levelFeature.get();
    // True ends the wait. A missing LevelFeature also ends it, so the step is not stuck in the
    // lobby.
    return !level || level->state != EnumLevelState::Lobby;
  });
}

void TutorLogicBase::SetButton(int index, bool enabled) {
  PlayViewRefs* play = uiFeature ? uiFeature->playView.get() : nullptr;
  // Indexes past the list are ignored, so a step may name more buttons than the view holds.
  if (!play || index < 0 || index >= static_cast<int>(play->SelectButtons.size())) return;
  ArrowSelectButtonRefs* button = play->SelectButtons[static_cast<size_t>(index)].get();
  if (button && button->Button) button->Button->SetEnabled(enabled);
}

void TutorLogicBase::SetShootArea(bool enabled) {
  PlayViewRefs* play = uiFeature ? uiFeature->playView.get() : nullptr;
  if (play && play->arrowShootArea) play->arrowShootArea->SetEnabled(enabled);
}

void TutorLogicBase::Block(int lastButton, bool rotation) {
  // lastButton is inclusive: Block(2, false) disables buttons 0, 1 and 2 and leaves the player's
  // turning alone.
  for (int i = 0; i <= lastButton; ++i) SetButton(i, false);
  SetShootArea(false);
  if (rotation && playerFeature && playerFeature->player) playerFeature->player->isActiveRotate = false;
}

void TutorLogicBase::Unblock(int lastButton, bool rotation) {
  for (int i = 0; i <= lastButton; ++i) SetButton(i, true);
  SetShootArea(true);
  if (rotation && playerFeature && playerFeature->player) playerFeature->player->isActiveRotate = true;
}

void TutorLogicBase::StopEnemies() {
  if (enemyFeature && enemyFeature->OnStopEnemies.HasHandlers()) enemyFeature->OnStopEnemies.Raise();
}

void TutorLogicBase::MoveEnemies() {
  if (enemyFeature && enemyFeature->OnMoveEnemies.HasHandlers()) enemyFeature->OnMoveEnemies.Raise();
}

void TutorLogicBase::ShowChooseText(const char* text) {
  TutorialFeature* tutorial = tutorialFeature.get();
  engine::UIText* label = tutorial ? tutorial->chooseText.get() : nullptr;
  if (!label) return;
  label->SetText(text);
  label->gameObject()->SetActive(true);
}

void TutorLogicBase::HideChooseText() {
  TutorialFeature* tutorial = tutorialFeature.get();
  if (tutorial && tutorial->chooseText) tutorial->chooseText->gameObject()->SetActive(false);
}

// This is a plain function, not a routine: the button, line and hint change during the call,
// before the caller awaits the result.
engine::WaitUntil TutorLogicBase::BeginChoice(int button, EnumArrowType arrow, const char* text,
                                              engine::SceneObject* hint) {
  SetButton(button, true);
  ShowChooseText(text);
  if (hint) hint->SetActive(true);
  // If that kind is already loaded, the condition holds at its first check and the choice ends
  // without a press.
  return engine::WaitUntil([this, arrow] { return LoadedArrow() == arrow; });
}

void TutorLogicBase::EndChoice(int button, engine::SceneObject* hint) {
  SetButton(button, false);
  HideChooseText();
  if (hint) hint->SetActive(false);
}

AimRefs* TutorLogicBase::Aim(int i) const {
  TutorialFeature* tutorial = tutorialFeature.get();
  // A negative index is refused here because the cast to size_t below would turn it into a huge
  // one.
  if (!tutorial || i < 0) return nullptr;
  const std::vector<engine::Ref<AimRefs>>& aims = tutorial->*aims_;
  return i < static_cast<int>(aims.size()) ? aims[static_cast<size_t>(i)].get() : nullptr;
}

engine::WaitUntil TutorLogicBase::ShowAim(int i) {
  AimRefs* aim = Aim(i);
  if (!aim) {
    engine::Log::Error(std::string("TUTORIAL: ") + TypeName() + " has no aim mark " + std::to_string(i));
    // A wait that is already over lets the course go on past a missing mark instead of hanging
    // with the controls blocked.
    return engine::WaitUntil([] { return true; });
  }
  aim->gameObject()->SetActive(true);
  if (SpriteTapCatcher* catcher = aim->spriteTapCatcher.get()) {
    // One listener per step and mark: a step played again must not shoot twice per tap.
    catcher->RemoveClick(this);
    engine::Ref<AimRefs> target(aim);
    catcher->AddClick(this, [this, target](const engine::PointerEventData&) {
      if (AimRefs* a = target.get()) OnAimTap(*a);
    });
  }
  // The wait holds a Ref rather than the pointer, so a mark that disappears while the step waits
  // ends the wait.
  engine::Ref<AimRefs> watched(aim);
  return engine::WaitUntil([watched] {
    AimRefs* a = watched.get();
    return !a || a->isClicked;
  });
}

void TutorLogicBase::OnAimTap(AimRefs& aim) {
  // A tap before the arrow is on the string would shoot nothing and lose the lesson: the mark
  // waits for a tap that can shoot.
  BowFeature* bow = bowFeature.get();
  // Returning before isClicked is set leaves the mark visible and the wait running, so the player
  // can tap again.
  if (!bow || !bow->isLoaded) return;
  const glm::vec3 p = aim.transform().position();
  // Only x and y travel on: a mark at (540, 960, 0) raises the tap with (540, 960).
  if (bow->OnPlayerTap.HasHandlers()) bow->OnPlayerTap.Raise(glm::vec2(p.x, p.y));
  aim.isClicked = true;
  aim.gameObject()->SetActive(false);
}

void TutorLogicBase::Finish(int lastButton, bool rotation) {
  // Pass the same two values as to Block; a smaller lastButton or a dropped rotation would leave
  // some controls disabled.
  Unblock(lastButton, rotation);
  MoveEnemies();
  HideView();
}

engine::SceneObject* TutorLogicBase::Hint(engine::Ref<engine::SceneObject> TutorialFeature::*hint) const {
  TutorialFeature* tutorial = tutorialFeature.get();
  return tutorial ? (tutorial->*hint).get() : nullptr;
}

void TutorLogicBase::HideView() {
  TutorialFeature* tutorial = tutorialFeature.get();
  if (tutorial && tutorial->TutorView) tutorial->TutorView->Hide();
}

bool TutorLogicBase::HasSkill(EnumArrowSkills skill) const {
  // Without save data the skill counts as not owned, so a course leaves out its skill part.
  if (!saveAndLoad) return false;
  const auto& skills = saveAndLoad->data.ActiveArrowSkills;
  return std::find(skills.begin(), skills.end(), skill) != skills.end();
}

EnumArrowType TutorLogicBase::LoadedArrow() const {
  return saveAndLoad ? saveAndLoad->data.loadedArrowType : EnumArrowType::None;
}

void TutorLogicBase::Info(const char* line) const {
  engine::Log::Info(line);
}
