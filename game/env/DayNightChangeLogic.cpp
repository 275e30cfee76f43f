/*
 * Applies the day or night sky and animates the switch between them when an arrow triggers it. The
 * saved isNight flag is the shared state: ChangeDayTime flips it, and SetCurrentDayTime reads it
 * to set the sky box and fog. The sky's loading applies the current look at once, while a switch
 * grows a mask from the arrow's position and applies the new look when the mask is at full size.
 */
#include "game/env/DayNightChangeLogic.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/Tween.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/EnvFeature.h"
#include "game/core/PlayerFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/env/SkyRefs.h"
#include "game/feedback/AudioFeature.h"

void DayNightChangeLogic::Awake() {
  engine::Scene* s = scene();
  envFeature = s->Find<EnvFeature>();
  audioFeature = s->Find<AudioFeature>();
  playerFeature = s->Find<PlayerFeature>();
  saveAndLoadDataFeature = s->Find<SaveAndLoadDataFeature>();
}

void DayNightChangeLogic::OnEnable() {
  // OnEnable can run more than once, and the flag keeps a second run from adding the same handlers
  // again. Awake must have found envFeature first; without it the flag stays false, so a later
  // enable can still subscribe.
  if (subscribed_ || !envFeature) return;
  subscribed_ = true;
  envFeature->OnSkyLoaded.Subscribe(this, [this] { SetCurrentDayTime(); });
  envFeature->OnChangeDayTime.Subscribe(this, [this](engine::Transform* arrow) { ChangeDayTime(arrow); });
}

// Returns null for an empty key, a missing template or a template without a material; callers then
// keep what they already show. Only the last case is logged here.
engine::MaterialPtr DayNightChangeLogic::SkyBoxByKey(const std::string& key) {
  if (key.empty()) return nullptr;
  engine::SceneObject* tmpl = engine::Assets::GetTemplate(key);
  engine::MeshRenderer* r = tmpl ? tmpl->GetComponentInChildren<engine::MeshRenderer>(true) : nullptr;
  if (!r || !r->sharedMaterial()) {
    if (tmpl) engine::Log::Warning("SKY: sky box asset '" + key + "' has no material");
    return nullptr;
  }
  return r->sharedMaterial();
}

void DayNightChangeLogic::SetCurrentDayTime() {
  const EnvSettings* s = envFeature && envFeature->Settings ? envFeature->Settings.get() : nullptr;
  if (!s || !playerFeature || !playerFeature->player || !saveAndLoadDataFeature) return;
  // The flag is read at the time of the call, so the delayed call from the mask tween applies
  // whichever time of day is current by then.
  const bool night = saveAndLoadDataFeature->data.isNight;
  if (engine::MaterialPtr box = SkyBoxByKey(night ? s->NightSkyBox : s->DaySkyBox))
    engine::RenderSettings::skybox = box;
  // The fog changes even when no sky box material was found.
  engine::RenderSettings::fogColor = night ? s->NightFogColor : s->DayFogColor;
}

void DayNightChangeLogic::ChangeDayTime(engine::Transform* ArrowTransform) {
  const EnvSettings* s = envFeature && envFeature->Settings ? envFeature->Settings.get() : nullptr;
  PlayerRefs* player = playerFeature ? playerFeature->player.get() : nullptr;
  SkyRefs* sky = envFeature ? envFeature->Sky.get() : nullptr;
  if (!s || !player || !sky || !saveAndLoadDataFeature || !ArrowTransform) return;
  StoredData& data = saveAndLoadDataFeature->data;
  // The flip comes first because everything below, from the effect to the colors, is chosen for
  // the time of day being entered.
  data.isNight = !data.isNight;
  const bool night = data.isNight;
  const glm::vec3 at = ArrowTransform->position();

  engine::SpriteRenderer* hider = player->SkyHider.get();
  engine::SceneObject* mask = sky->SkyBoxHiderMask.get();
  if (hider) hider->gameObject()->SetActive(true);
  if (mask) mask->SetActive(true);

  if (engine::ParticleSystem* fx = night ? sky->MagicNightArrowHitEffect.get() : sky->MagicDayArrowHitEffect.get()) {
    fx->transform().SetPositionAndRotation(at, ArrowTransform->rotation());
    fx->Play();
  }
  if (hider) hider->color = night ? s->NightHideColor : s->DayHideColor;
  // The getter supplies the fog color in use as the starting point, so the fade continues from
  // whatever is showing.
  engine::Tweens::To<glm::vec4>([] { return engine::RenderSettings::fogColor; },
                                [](glm::vec4 c) { engine::RenderSettings::fogColor = c; },
                                night ? s->NightFogColor : s->DayFogColor, AnimationLenght)
      .SetEase(engine::Ease::Linear)
      .SetTarget(this);

  if (!mask) return;
  mask->transform().SetPosition(at);
  // The mask wears the coming sky, so the swap behind it reads as the sky opening onto it.
  if (auto* maskSprite = mask->GetComponentInChildren<engine::SpriteRenderer>(true))
    if (engine::MaterialPtr box = SkyBoxByKey(night ? s->NightSkyBox : s->DaySkyBox))
      maskSprite->color = glm::vec4(glm::vec3(box->GetColor("_HorizonColor")), 1.0f);
  if (audioFeature) audioFeature->PlaySound(EnumSound::SkyOpen);
  // The tween can outlast this component or the mask, so the callback holds refs and checks each
  // before using it.
  engine::Ref<DayNightChangeLogic> self(this);
  engine::Ref<engine::SceneObject> maskRef(mask);
  // Half the time goes to growing and half to shrinking, so both together last as long as the fog
  // fade.
  const float half = AnimationLenght * 0.5f;
  engine::Tweens::Scale(mask->transform(), glm::vec3(40.0f), half).OnComplete([self, maskRef, half] {
    DayNightChangeLogic* logic = self.get();
    if (!logic) return;
    if (logic->audioFeature) {
      logic->audioFeature->OnMusicOn.Raise(false);
      logic->audioFeature->PlaySound(EnumSound::SkyClose);
    }
    // The swap happens between the two halves, with the mask at scale 40, and the shrink then
    // uncovers the new sky.
    logic->SetCurrentDayTime();
    if (engine::SceneObject* m = maskRef.get()) engine::Tweens::Scale(m->transform(), glm::vec3(0.0f), half);
  });
}
