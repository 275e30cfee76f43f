#include "game/weapon/ReloadLogic.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Tween.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderBatcher.h"
#include "game/core/ArrowFeature.h"
#include "game/core/BowFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/UIFeature.h"
#include "game/env/EffectReuse.h"
#include "game/level/PlayViewRefs.h"
#include "game/weapon/ArrowOpenLogic.h"
#include "game/weapon/ArrowRefs.h"
#include "game/weapon/ArrowSelectButtonRefs.h"
#include "game/weapon/ArrowSettings.h"
#include "game/weapon/BowRefs.h"
#include "game/weapon/BowSettings.h"

void ReloadLogic::Awake() {
  engine::Scene* s = scene();
  bowFeature = s->Find<BowFeature>();
  arrowFeature = s->Find<ArrowFeature>();
  levelFeature = s->Find<LevelFeature>();
  saveAndLoad = s->Find<SaveAndLoadDataFeature>();
  uiFeature = s->Find<UIFeature>();
  demand_.reserve(16);  // more than there are kinds
}

void ReloadLogic::OnEnable() {
  if (subscribed_ || !bowFeature || !levelFeature) return;
  subscribed_ = true;
  levelFeature->OnLevelSpawn.Subscribe(this, [this] {
    TryToResetRewardArrow();
    KeepSpareArrows();
  });
  bowFeature->OnSpawnBow.Subscribe(this, [this] { Reload(); });
  bowFeature->OnShoot.Subscribe(this, [this] { Reload(); });
  bowFeature->OnChangeArrowType.Subscribe(this, [this](EnumArrowType t) { SwithArrowType(t); });
}

void ReloadLogic::TryToResetRewardArrow() {
  const ArrowSettings* settings = arrowFeature->Settings.get();
  if (!settings || !saveAndLoad) return;
  const auto& rewarded = settings->RewardedArrowTypes;
  if (std::find(rewarded.begin(), rewarded.end(), saveAndLoad->data.loadedArrowType) == rewarded.end()) return;
  saveAndLoad->data.loadedArrowType = EnumArrowType::Default;
  // The bow is re-created for the new level before this reset, and its reload is already bringing
  // the reward kind: the reward arrow is for one level only, so reload with the plain kind.
  if (bowFeature->CurrentBow) Reload();
}

void ReloadLogic::TryStopLoadCoroutine() {
  if (currentReload) StopCoroutine(currentReload);
  currentReload = {};
}

void ReloadLogic::Reload() {
  BowRefs* bow = bowFeature->CurrentBow.get();
  if (bow && bow->animator) bow->animator->SetTrigger(bowFeature->Reload);
  if (engine::Transform* container = bowFeature->bowTransform.get())
    engine::Tweens::LocalRotate(*container, glm::quat(1, 0, 0, 0), 0.4f);
  TryStopLoadCoroutine();
  currentReload = StartCoroutine(SpawnArrow(saveAndLoad->data.loadedArrowType, true));
}

void ReloadLogic::SwithArrowType(EnumArrowType type) {
  if (type == saveAndLoad->data.loadedArrowType) return;
  bowFeature->isLoaded = false;
  saveAndLoad->data.loadedArrowType = type;
  // A kind the level's build made no spare copies of (a legendary arrow, granted in the lobby for
  // the coming level) gets them now, as the loaded kind would have at the build. (A kind whose
  // spares a fight has used up is not topped up here: that waits for the next build.)
  const bool known =
      std::any_of(demand_.begin(), demand_.end(), [type](const KindDemand& d) { return d.type == type; });
  if (!known) MakeSpareArrows(type, std::max(Demand(type).peak, kSparesOfLoadedKind));
  BowRefs* bow = bowFeature->CurrentBow.get();
  if (bow && bow->animator) bow->animator->SetTrigger(bowFeature->Reload);
  TryStopLoadCoroutine();
  currentReload = StartCoroutine(SpawnArrow(type, false));
}

namespace {
engine::SceneObject* FindArrowTemplate(const std::vector<std::string>& keys, EnumArrowType type) {
  for (const std::string& key : keys) {
    engine::SceneObject* t = engine::Assets::GetTemplate(key);
    ArrowRefs* refs = t ? t->GetComponent<ArrowRefs>() : nullptr;
    if (refs && refs->Type == type) return t;
  }
  return nullptr;
}
}  // namespace

engine::SceneObject* ReloadLogic::ArrowTemplate(EnumArrowType type) const {
  const ArrowSettings* settings = arrowFeature ? arrowFeature->Settings.get() : nullptr;
  if (!settings) return nullptr;
  const auto& rewarded = settings->RewardedArrowTypes;
  const bool isRewarded = std::find(rewarded.begin(), rewarded.end(), type) != rewarded.end();
  return FindArrowTemplate(isRewarded ? settings->RewardedArrowPrefabs : settings->ArrowsPrefabs, type);
}

ReloadLogic::KindDemand& ReloadLogic::Demand(EnumArrowType type) {
  for (KindDemand& d : demand_)
    if (d.type == type) return d;
  demand_.push_back({type, 0, 0});
  return demand_.back();
}

void ReloadLogic::KeepSpareArrows() {
  const ArrowSettings* settings = arrowFeature->Settings.get();
  if (!settings || !saveAndLoad) return;
  // The kinds open to the player now (the select bar's rule: the first two, then one more at each
  // of ArrowsOpenLevels reached), the loaded one, and every kind loaded in an earlier level.
  PlayViewRefs* play = uiFeature ? uiFeature->playView.get() : nullptr;
  if (play) {
    const auto& buttons = play->SelectButtons;
    const size_t open = ArrowOpenLogic::OpenButtons(*settings, saveAndLoad->data.completeLevelsCount);
    for (size_t i = 0; i < buttons.size() && i < open; ++i)
      if (buttons[i]) Demand(buttons[i]->type);
  }
  Demand(saveAndLoad->data.loadedArrowType);
  for (KindDemand& d : demand_) {
    d.peak = std::max(d.peak, d.loads);
    d.loads = 0;
  }
  if (!spareHolder_) {
    engine::SceneObject* holder = scene()->CreateObject("SpareArrows", gameObject());
    holder->SetActive(false);
    spareHolder_ = holder;
    spareArrows_.reserve(kMaxSpareArrows);
  }
  size_t kept = 0;
  for (SpareArrow& s : spareArrows_)
    if (s.arrow && s.tmpl) spareArrows_[kept++] = s;
  spareArrows_.resize(kept);
  // Each kind up to the most it loaded in one level so far, and at least a few.
  const EnumArrowType loaded = saveAndLoad->data.loadedArrowType;
  for (const KindDemand& d : demand_)
    MakeSpareArrows(d.type, std::max(d.peak, d.type == loaded ? kSparesOfLoadedKind : kSparesOfOpenKind));
}

void ReloadLogic::MakeSpareArrows(EnumArrowType type, size_t wanted) {
  engine::SceneObject* t = ArrowTemplate(type);
  if (!t || !spareHolder_) return;
  size_t have = 0;
  for (const SpareArrow& s : spareArrows_)
    if (s.tmpl.get() == t && s.arrow) ++have;
  for (; have < wanted && spareArrows_.size() < kMaxSpareArrows; ++have) {
    engine::SceneObject* copy = scene()->Instantiate(*t, spareHolder_.get());
    // Its hit effects get their room now too, not at the hit.
    copy->ForEachComponentInChildren<engine::ParticleSystem>(true,
                                                             [](engine::ParticleSystem& p) { p.ReserveRoom(false); });
    // And its meshes their drawn copies' room, not at its first frame on screen.
    copy->ForEachComponentInChildren<engine::MeshRenderer>(
        true, [](engine::MeshRenderer& r) { engine::RenderBatcher::MakeRoom(r); });
    spareArrows_.push_back({engine::Ref<engine::SceneObject>(t), engine::Ref<engine::SceneObject>(copy)});
  }
}

engine::SceneObject* ReloadLogic::TakeSpareArrow(const engine::SceneObject& tmpl, engine::SceneObject* parent) {
  const ArrowRefs* fresh = tmpl.GetComponent<ArrowRefs>();
  if (!fresh) return nullptr;
  for (size_t i = spareArrows_.size(); i-- > 0;) {
    if (spareArrows_[i].tmpl.get() != &tmpl && spareArrows_[i].arrow) continue;
    engine::SceneObject* object = spareArrows_[i].arrow.get();
    spareArrows_.erase(spareArrows_.begin() + static_cast<std::ptrdiff_t>(i));
    if (!object) continue;
    ArrowRefs* arrow = object->GetComponent<ArrowRefs>();
    if (!arrow || !EffectReuse::RestoreFromTemplate(*object, tmpl)) {
      scene()->Destroy(object);
      continue;
    }
    // What may have changed on the template since the copy was made (a skill bought meanwhile).
    arrow->ArrowName = fresh->ArrowName;
    arrow->RoundIcon = fresh->RoundIcon;
    arrow->SqrIcon = fresh->SqrIcon;
    arrow->Type = fresh->Type;
    arrow->FirstSkillType = fresh->FirstSkillType;
    arrow->isFirstSkillActive = fresh->isFirstSkillActive;
    // As a new copy comes: last under its parent, then awake.
    object->SetActive(false);
    object->SetParent(parent, false);
    object->SetActive(tmpl.activeSelf());
    return object;
  }
  return nullptr;
}

engine::Routine ReloadLogic::SpawnArrow(EnumArrowType type, bool isReload) {
  const BowSettings* bowSettings = bowFeature->Settings.get();
  const float reloadTime = bowSettings ? bowSettings->ReloadTime : 0.0f;
  co_await engine::WaitForSeconds(isReload ? reloadTime / 1.5f : reloadTime / 3.0f);

  if (ArrowRefs* old = arrowFeature->loadedArrow.get()) scene()->Destroy(old->gameObject());
  arrowFeature->loadedArrow = nullptr;
  const ArrowSettings* settings = arrowFeature->Settings.get();
  BowRefs* bow = bowFeature->CurrentBow.get();
  if (!settings || !bow || !bow->arrowsSpawnTransform) co_return;
  engine::SceneObject* t = ArrowTemplate(type);
  if (!t) {
    engine::Log::Error("BOW: ArrowSettings holds no arrow template of type " + std::to_string(static_cast<int>(type)));
    co_return;
  }
  ++Demand(type).loads;
  engine::SceneObject* spawn = bow->arrowsSpawnTransform->gameObject();
  engine::SceneObject* obj = TakeSpareArrow(*t, spawn);
  if (!obj) obj = scene()->Instantiate(*t, spawn);
  ArrowRefs* arrow = obj->GetComponent<ArrowRefs>();
  arrowFeature->loadedArrow = arrow;
  const bool royal = bow->Type == EnumBowType::RoyalGuard, composite = bow->Type == EnumBowType::Composite;
  if ((royal || composite) && arrow->skinDefault) {
    arrow->skinDefault->SetActive(false);
    if (royal && arrow->skinReward_1) arrow->skinReward_1->SetActive(true);
    if (composite && arrow->skinReward_2) arrow->skinReward_2->SetActive(true);
  }

  co_await engine::WaitForSeconds(reloadTime / 3.0f);
  ArrowRefs* loaded = arrowFeature->loadedArrow.get();
  if (!loaded) co_return;
  if (bowFeature->OnSubscribeArrow.HasHandlers()) bowFeature->OnSubscribeArrow.Raise(loaded);
  bowFeature->isLoaded = true;
}
