/*
 * Runs the bonus shot after a won level: a moving aim sets a multiplier, a tap freezes it, an
 * arrow flies to that spot, and then the rewarded ad is requested. The level-end event starts a
 * routine that moves the aim and rewrites the button text each frame until isAiming turns false.
 * The reward is stored in LevelFeature before the arrow flies, so it is already fixed when the ad
 * is asked for. Leaving the LevelComplete state also ends the aim, and the next offer restores
 * what the shot locked or hid.
 */
#include "game/economy/ShootGameLogic.h"

#include <glm/glm.hpp>

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/ui/UIImage.h"
#include "game/core/AdsFeature.h"
#include "game/core/DelayedCallUtil.h"
#include "game/core/LevelFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/UIFeature.h"
#include "game/economy/ShootButtonRefs.h"
#include "game/feedback/AudioFeature.h"
#include "game/level/CompleteViewRefs.h"
#include "game/services/AppEvents.h"

namespace {

// Where the flying arrow starts, from the aim (reference pixels), and its timings (scaled time).
constexpr glm::vec3 kArrowStartOffset{500.0f, 500.0f, 0.0f};
constexpr float kArrowFadeSeconds = 0.2f;
constexpr float kArrowFlightSeconds = 0.7f;
constexpr float kAdDelaySeconds = 0.15f;

void SetActive(engine::Component* c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}

}  // namespace

void ShootGameLogic::Awake() {
  engine::Scene* s = scene();
  uiFeature = s->Find<UIFeature>();
  adsFeature = s->Find<AdsFeature>();
  audioFeature = s->Find<AudioFeature>();
  levelFeature = s->Find<LevelFeature>();
  saveAndLoad = s->Find<SaveAndLoadDataFeature>();
  if (levelFeature)
    levelFeature->OnStateChanged.Subscribe(this, [this] {
      // Entering LevelComplete must not stop the aim, so the flag and the routine are cleared just
      // for the other states.
      if (levelFeature->state == EnumLevelState::LevelComplete) return;
      isAiming = false;  // the complete screen was left (No thanks, Next)
      StopCoroutine(aimRoutine_);
    });
  if (!uiFeature) return;
  uiFeature->OnLevelEnd.Subscribe(this, [this](bool result) { TryStartAiming(result); });
  if (ShootButtonRefs* refs = ButtonRefs(); refs && refs->Button)
    refs->Button->onClick.Subscribe(this, [this] { StopAim(); });
}

// Looked up afresh on each call; a missing link anywhere in the chain gives null, which the
// callers test for.
ShootButtonRefs* ShootGameLogic::ButtonRefs() const {
  CompleteViewRefs* complete = uiFeature ? uiFeature->completeView.get() : nullptr;
  engine::UIButton* shoot = complete ? complete->ShootButton.get() : nullptr;
  return shoot ? shoot->gameObject()->GetComponent<ShootButtonRefs>() : nullptr;
}

// Both comparisons are strict, so exactly 5625 pays four and exactly 900 pays five. An aim at (60,
// 50) gives 3600 + 2500 = 6100 and pays three.
int ShootGameLogic::Multiplier(float sqrMagnitude) {
  if (sqrMagnitude > kX3Beyond) return 3;
  if (sqrMagnitude > kX4Beyond) return 4;
  return 5;
}

void ShootGameLogic::TryStartAiming(bool Result) {
  // LevelFeature must already be in LevelComplete when OnLevelEnd is raised, otherwise the win
  // starts no aim.
  if (!Result || !levelFeature || levelFeature->state != EnumLevelState::LevelComplete) return;
  CompleteViewRefs* complete = uiFeature ? uiFeature->completeView.get() : nullptr;
  if (!complete) return;
  // The first win ever (the count does not hold it yet) never offers the bonus shot.
  if (!saveAndLoad || saveAndLoad->data.completeLevelsCount <= 0) {
    if (complete->ShootRewardObject) complete->ShootRewardObject->SetActive(false);
    SetActive(complete->nextLevelBTN.get(), true);
    SetActive(complete->NoThanksButton.get(), false);
    return;
  }
  InitMoneyStrings();
  // Sets isAiming, the loop condition of AimAnimation, so it has to run before the routine starts.
  ResetGameToDefaultView();
  // A routine left over from an earlier start would move the same aim as the new one.
  StopCoroutine(aimRoutine_);
  aimRoutine_ = StartCoroutine(AimAnimation());
}

void ShootGameLogic::InitMoneyStrings() {
  const long long perLevel = levelFeature ? levelFeature->MoneyPerLevel : 0;
  // With MoneyPerLevel at 50 the texts are "+150", "+200" and "+250". ArrowLanded cuts off the
  // first character, so the plus sign must stay in front.
  x3_Reward = "+" + std::to_string(perLevel * 3);
  x4_Reward = "+" + std::to_string(perLevel * 4);
  x5_Reward = "+" + std::to_string(perLevel * 5);
}

// Expects uiFeature and its completeView to exist; TryStartAiming checks both before calling.
void ShootGameLogic::ResetGameToDefaultView() {
  isAiming = true;
  CompleteViewRefs* complete = uiFeature->completeView.get();
  if (complete->ShootRewardObject) complete->ShootRewardObject->SetActive(true);
  if (engine::Transform* arrow = complete->Arrow.get()) {
    // The arrow stays active but transparent until StopAim fades it in.
    if (auto* img = arrow->gameObject()->GetComponent<engine::UIImage>()) img->SetColor(glm::vec4(1, 1, 1, 0));
  }
  if (engine::Transform* aim = complete->Aim.get()) aim->gameObject()->SetActive(true);
  if (engine::UIButton* shoot = complete->ShootButton.get()) {
    shoot->gameObject()->SetActive(true);
    shoot->SetEnabled(true);  // the ad receiver disables it after a paid shot
  }
  if (ShootButtonRefs* refs = ButtonRefs()) {
    if (refs->Button) {
      refs->Button->SetEnabled(true);
      refs->Button->interactable = true;
    }
    if (refs->ImageButton) refs->ImageButton->SetEnabled(true);
    if (refs->AdsIcon) refs->AdsIcon->SetEnabled(true);
  }
  if (engine::UIButton* noThanks = complete->NoThanksButton.get()) {
    noThanks->gameObject()->SetActive(true);
    noThanks->interactable = true;
  }
  SetActive(complete->nextLevelBTN.get(), false);
}

engine::Routine ShootGameLogic::AimAnimation() {
  float t = 0.0f;
  while (isAiming) {
    CompleteViewRefs* complete = uiFeature ? uiFeature->completeView.get() : nullptr;
    engine::Transform* aim = complete ? complete->Aim.get() : nullptr;
    if (!aim) co_return;
    t += engine::Time::deltaTime;
    // A figure of eight over a 200 x 150 box on the target, one loop every 2 pi seconds.
    aim->SetLocalPosition(glm::vec3(100.0f * std::cos(t), 75.0f * std::sin(2.0f * t), 0.0f));
    // Comes after the move, so the text shows the band of the position set in this frame.
    SetRewardText();
    co_await engine::NextFrame{};
  }
}

void ShootGameLogic::MeasureAim() {
  CompleteViewRefs* complete = uiFeature ? uiFeature->completeView.get() : nullptr;
  engine::Transform* aim = complete ? complete->Aim.get() : nullptr;
  if (!aim) return;
  // The local position is the offset from the parent's origin, so its dot product with itself is
  // the squared distance that Multiplier expects, with no root needed.
  const glm::vec3 p = aim->localPosition();
  AimSqrMagnitude = glm::dot(p, p);
}

void ShootGameLogic::SetRewardText() {
  MeasureAim();
  ShootButtonRefs* refs = ButtonRefs();
  if (!refs || !refs->TextButton) return;
  const int m = Multiplier(AimSqrMagnitude);
  refs->TextButton->SetText(m == 3 ? x3_Reward : m == 4 ? x4_Reward : x5_Reward);
}

void ShootGameLogic::SetReward() {
  MeasureAim();
  // The factor is widened to long long before the multiplication. With MoneyPerLevel at 50 and the
  // aim 50 from the centre, the squared distance 2500 gives x4, an amount of 200.
  if (levelFeature)
    levelFeature->ShootReward = StoredData::Added(
        0, static_cast<long long>(levelFeature->MoneyPerLevel) * Multiplier(AimSqrMagnitude), 0, StoredData::kMaxMoney);
}

void ShootGameLogic::AskForAd() {
  const std::string placement = adsFeature ? adsFeature->SHOOT_GAME : std::string("x3_x5");
  AppEvents::ShowRewardedAds.Raise(placement, saveAndLoad ? saveAndLoad->data.LevelNumber() : 1);
}

void ShootGameLogic::StopAim() {
  // No ad to pay with: the request still goes out (and is reported as not available); the aim
  // keeps moving.
  if (!adsFeature || !adsFeature->isRewardReady) {
    AskForAd();
    return;
  }
  if (!isAiming) return;  // the shot is already in flight
  // AimAnimation tests this flag before its next move, so the aim stays where SetReward measures
  // it.
  isAiming = false;
  SetReward();
  CompleteViewRefs* complete = uiFeature->completeView.get();
  if (ShootButtonRefs* refs = ButtonRefs(); refs && refs->Button) refs->Button->interactable = false;
  if (engine::UIButton* noThanks = complete->NoThanksButton.get()) noThanks->interactable = false;

  engine::Transform* aim = complete->Aim.get();
  engine::Transform* arrow = complete->Arrow.get();
  // With nothing to animate the shot still counts: landing at once keeps the ad request coming.
  if (!aim || !arrow) {
    ArrowLanded();
    return;
  }
  // Scene position rather than local, because the arrow need not share the aim's parent.
  const glm::vec3 target = aim->position();
  arrow->SetPosition(target + kArrowStartOffset);
  if (auto* img = arrow->gameObject()->GetComponent<engine::UIImage>()) {
    // The tween may outlive the image, so its callbacks go through a Ref and test it each time.
    const engine::Ref<engine::UIImage> image(img);
    engine::Tweens::To<float>([image] { return image.get() ? image->alpha() : 1.0f; },
                              [image](float a) {
                                if (engine::UIImage* i = image.get()) i->SetAlpha(a);
                              },
                              1.0f, kArrowFadeSeconds)
        .SetTarget(img);
  }
  // The flight takes 0.7 s and this component may be gone by its end; the Ref is tested before
  // landing.
  const engine::Ref<ShootGameLogic> self(this);
  engine::Tweens::Move(*arrow, target, kArrowFlightSeconds).SetEase(engine::Ease::Linear).OnComplete([self] {
    if (ShootGameLogic* logic = self.get()) logic->ArrowLanded();
  });
}

void ShootGameLogic::ArrowLanded() {
  if (audioFeature) audioFeature->PlaySound(EnumSound::DefaultDamage);
  if (ShootButtonRefs* refs = ButtonRefs()) {
    // Turns "+200" into "200". The empty test is needed because substr(1) throws on an empty
    // string.
    if (refs->TextButton && !refs->TextButton->text.empty())
      refs->TextButton->SetText(refs->TextButton->text.substr(1));
    // Switches off the images but not the button's object, so the won amount stays readable;
    // ResetGameToDefaultView switches them on again.
    if (refs->ImageButton) refs->ImageButton->SetEnabled(false);
    if (refs->AdsIcon) refs->AdsIcon->SetEnabled(false);
  }
  DelayedCallUtil::DelayedCall(
      this, kAdDelaySeconds, [this] { AskForAd(); }, false);
}
