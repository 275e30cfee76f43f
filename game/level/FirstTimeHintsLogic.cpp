/*
 * Decides when a first-time hint is due and plays it on the hint view. Two triggers lead to
 * ShowHint: an arrow hit reported by EnemyFeature, and the change to the Running state. ShowHint
 * marks the preference key, puts the text in the label and starts HintRoutine, which fades the
 * line in and out. One label and one coroutine serve both kinds, so a new hint replaces the one on
 * screen. Any state other than Running, or the start of a new level's spawn, hides the hint.
 */
#include "game/level/FirstTimeHintsLogic.h"

#include <algorithm>

#include "engine/assets/Assets.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/core/Tween.h"
#include "engine/platform/Prefs.h"
#include "game/core/ArrowFeature.h"
#include "game/core/EnemyFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/UIFeature.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/RagdollPartRefs.h"
#include "game/level/HintViewRefs.h"
#include "game/level/PlayViewRefs.h"
#include "game/weapon/ArrowRefs.h"
#include "game/weapon/ArrowSelectButtonRefs.h"
#include "game/weapon/ArrowSettings.h"

namespace {

constexpr const char* kNameColor = "#FFD133";  // the arrow's name in the line, in the screens' gold
constexpr std::string_view kKnockDownLine = "Body hits only knock them down. Aim for the head!";

// Any stored value other than "1" counts as not shown.
bool Shown(const std::string& key) {
  return engine::Prefs::GetString(key) == "1";
}

// The arrow's name as its template gives it (the unlock bar shows the same name).
std::string ArrowName(const ArrowSettings& settings, EnumArrowType type) {
  // The first template whose type matches gives the name. With no match the result is empty, and
  // TryNewArrowHint then shows no line.
  for (const std::string& key : settings.ArrowsPrefabs) {
    engine::SceneObject* t = engine::Assets::GetTemplate(key);
    ArrowRefs* refs = t ? t->GetComponent<ArrowRefs>() : nullptr;
    if (refs && refs->Type == type) return refs->ArrowName;
  }
  return {};
}

}  // namespace

// The enum's number is part of the stored key, so renumbering EnumArrowType would tie old marks to
// the wrong kinds.
std::string FirstTimeHintsLogic::NewArrowKey(EnumArrowType type) {
  return "Hint.NewArrow." + std::to_string(static_cast<int>(type));
}

// An empty result also acts as a filter: TryNewArrowHint passes over such a kind without marking
// it.
std::string FirstTimeHintsLogic::ArrowPower(EnumArrowType type) {
  switch (type) {
    case EnumArrowType::Ice:
      return "freezes, kills fire and electro foes";
    case EnumArrowType::Electro:
      return "stuns foes, and water carries it";
    case EnumArrowType::Tornado:
      return "a tornado tosses foes about";
    case EnumArrowType::Magic:
      return "turns a foe into something else";
    case EnumArrowType::Universe:
      return "a random power at every shot";
    default:
      return {};
  }
}

void FirstTimeHintsLogic::Awake() {
  engine::Scene* s = scene();
  levelFeature = s->Find<LevelFeature>();
  enemyFeature = s->Find<EnemyFeature>();
  uiFeature = s->Find<UIFeature>();
  arrowFeature = s->Find<ArrowFeature>();
  if (enemyFeature) {
    enemyFeature->OnArrowKinematicReaction.Subscribe(
        this, [this](EnemyRefs* e, RagdollPartRefs* part, glm::vec3, bool afterWakeUp) {
          TryKnockDownHint(e, part, afterWakeUp);
        });
  }
  if (levelFeature) {
    // MakeTextRoom runs first, so the label has its room before TryNewArrowHint writes into it.
    levelFeature->OnStateChanged.Subscribe(this, [this] {
      MakeTextRoom();
      if (levelFeature->state == EnumLevelState::Running)
        TryNewArrowHint();
      else
        HideHint();
    });
    levelFeature->OnStartSpawnNextlevel.Subscribe(this, [this] { HideHint(); });
  }
}

void FirstTimeHintsLogic::TryKnockDownHint(EnemyRefs* enemy, RagdollPartRefs* hitPart, bool isAfterWakeUp) {
  // The key is tested first, so once the hint has been shown every later hit leaves here.
  if (Shown(kKnockDownKey) || !levelFeature || levelFeature->state != EnumLevelState::Running) return;
  // Down for a while and getting up again: alive after a body hit that asks for the get-up, and
  // nothing that keeps it down (a burn kills it, a tornado holds it).
  if (!enemy || !enemy->isAlive() || !isAfterWakeUp || !hitPart || hitPart->PartType == RagdollPartType::Head) return;
  if (enemy->burnCoroutine.IsRunning() || enemy->isOnTornado || enemy->isFreeze) return;
  ShowHint(kKnockDownKey, "knock_down", kKnockDownLine, kKnockDownLine);
}

void FirstTimeHintsLogic::TryNewArrowHint() {
  PlayViewRefs* play = uiFeature ? uiFeature->playView.get() : nullptr;
  const ArrowSettings* settings = arrowFeature ? arrowFeature->Settings.get() : nullptr;
  if (!play || !settings) return;
  // The first two kinds are open from the start; the reward kinds have their own offer.
  const auto& rewarded = settings->RewardedArrowTypes;
  EnumArrowType newest = EnumArrowType::None;
  // Starts at index 2 to pass over the two kinds open from the start. An inactive button is
  // skipped unmarked, so its kind can still get a hint in a later run.
  for (size_t i = 2; i < play->SelectButtons.size(); ++i) {
    ArrowSelectButtonRefs* b = play->SelectButtons[i].get();
    if (!b || !b->Button || !b->Button->gameObject()->activeSelf()) continue;
    if (std::find(rewarded.begin(), rewarded.end(), b->type) != rewarded.end()) continue;
    const std::string key = NewArrowKey(b->type);
    if (Shown(key) || ArrowPower(b->type).empty()) continue;
    // Every button seen now counts as shown; the line names the newest of them.
    engine::Prefs::SetString(key, "1");
    // Later buttons overwrite earlier ones. If Ice and then Electro are both active and unseen,
    // both keys become "1" and only Electro gets a line; the next run finds both marked and shows
    // nothing.
    newest = b->type;
  }
  if (newest == EnumArrowType::None) return;
  std::string name = ArrowName(*settings, newest);
  if (name.empty()) return;
  const std::string power = ArrowPower(newest);
  ShowHint(NewArrowKey(newest), "new_arrow", "<color=" + std::string(kNameColor) + ">" + name + "</color>: " + power,
           name + ": " + power);
}

void FirstTimeHintsLogic::ShowHint(const std::string& key, std::string_view id, std::string_view text,
                                   std::string_view plain) {
  engine::Prefs::SetString(key, "1");
  HintViewRefs* view = uiFeature ? uiFeature->hintView.get() : nullptr;
  if (engine::Trace::enabled()) engine::Trace::Emit("hint", engine::OrderedJson{{"hint", id}, {"text", plain}});
  if (!view || !view->hintTXT) return;
  view->hintTXT->text.assign(text);  // in the room the label keeps
  // The old routine must stop first, or its remaining waits would fade out and hide the new line
  // too early.
  if (hintCoroutine.IsRunning()) StopCoroutine(hintCoroutine);
  hintCoroutine = StartCoroutine(HintRoutine());
}

void FirstTimeHintsLogic::HideHint() {
  if (hintCoroutine.IsRunning()) StopCoroutine(hintCoroutine);
  HintViewRefs* view = uiFeature ? uiFeature->hintView.get() : nullptr;
  if (!view) return;
  // Stopping the coroutine does not cover the fade, which runs as a tween on the group and is
  // killed separately.
  if (view->Group) engine::Tweens::Kill(view->Group.get());
  view->gameObject()->SetActive(false);
}

void FirstTimeHintsLogic::MakeTextRoom() {
  HintViewRefs* view = uiFeature ? uiFeature->hintView.get() : nullptr;
  // The longest power text has 36 characters; with 23 for the colour tags and 2 for the colon and
  // space that makes 61, which leaves 99 of the 160 for the arrow's name before the string must
  // grow.
  if (view && view->hintTXT && view->hintTXT->text.capacity() < kTextRoom) view->hintTXT->text.reserve(kTextRoom);
}

engine::Routine FirstTimeHintsLogic::HintRoutine() {
  engine::Ref<HintViewRefs> view = uiFeature ? uiFeature->hintView : engine::Ref<HintViewRefs>();
  if (!view) co_return;
  view->gameObject()->SetActive(true);
  if (engine::UICanvasGroup* g = view->Group.get()) {
    // A fade left from the hint before would work against this one, so it is killed before alpha
    // is set to 0.
    engine::Tweens::Kill(g);
    g->alpha = 0.0f;
    g->DoFade(1.0f, kFadeSeconds);
  }
  // The wait includes the fade-in: 0.25 s rising, about 3.25 s at full strength, then 0.25 s
  // fading out, so the object is hidden after about 3.75 s. The view is checked again after each
  // wait because it may be destroyed meanwhile.
  co_await engine::WaitForSeconds(kShowSeconds);
  if (!view) co_return;
  if (engine::UICanvasGroup* g = view->Group.get()) g->DoFade(0.0f, kFadeSeconds);
  co_await engine::WaitForSeconds(kFadeSeconds);
  if (view) view->gameObject()->SetActive(false);
}
