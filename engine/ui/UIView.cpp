/*
 * Runs a view's show and hide animation over one number, progress_, which drives the scale here
 * and the fade through alpha(). Show and Hide first settle the start state and record the base
 * scale, then either jump to the end through Finish or start a tween that calls Apply on each step
 * and Finish on completion.
 */
#include "engine/ui/UIView.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace engine {

const char* UIView::StateName(State s) {
  switch (s) {
    case State::Hidden:
      return "Hidden";
    case State::Showing:
      return "Showing";
    case State::Shown:
      return "Shown";
    case State::Hiding:
      return "Hiding";
  }
  return "?";
}

void UIView::Awake() {
  if (!baseScaleKnown_) {
    baseScale_ = transform().localScale();
    baseScaleKnown_ = true;
  }
}

void UIView::Start() {
  // An earlier Show or Hide has already chosen the state, and startHidden must not override it.
  if (decided_) return;
  Settle();
  // Hidden from the start: apply what a finished hide does (deactivation).
  if (state_ == State::Hidden && deactivateWhenHidden && gameObject()) gameObject()->SetActive(false);
}

void UIView::Apply(float p) {
  progress_ = p;
  if (hiddenScale != 1.0f && baseScaleKnown_) {
    // With hiddenScale 0.85, p = 0.5 gives 0.85 + 0.15 * 0.5 = 0.925 of the base scale.
    const float k = hiddenScale + (1.0f - hiddenScale) * p;
    transform().SetLocalScale(baseScale_ * k);
  }
}

void UIView::Finish(State target) {
  // The state is set before the event is raised, so a listener that calls Show or Hide in turn
  // starts from the finished state.
  state_ = target;
  if (target == State::Shown) {
    Apply(1.0f);
    OnShown.Raise();
  } else {
    Apply(0.0f);
    // A hidden view is not drawn, so going back to full size is unseen; the next animated Show
    // shrinks it again through Apply.
    if (hiddenScale != 1.0f && baseScaleKnown_) transform().SetLocalScale(baseScale_);
    if (deactivateWhenHidden && gameObject()) gameObject()->SetActive(false);
    OnHidden.Raise();
  }
}

void UIView::Settle() {
  if (decided_) return;
  state_ = startHidden ? State::Hidden : State::Shown;
  progress_ = startHidden ? 0.0f : 1.0f;
  decided_ = true;
}

void UIView::Show(bool instant) {
  Settle();
  // Show can come before Awake, and the scale has to be read before Apply first changes it.
  if (!baseScaleKnown_) {
    baseScale_ = transform().localScale();
    baseScaleKnown_ = true;
  }
  tween_.Kill();
  if (gameObject() && !gameObject()->activeSelf()) gameObject()->SetActive(true);
  if (instant || showDuration <= 0.0f || !scene() || state_ == State::Shown) {
    if (state_ != State::Shown) {
      Finish(State::Shown);
    } else {
      Apply(1.0f);
    }
    return;
  }
  state_ = State::Showing;
  // From wherever a hide left it, over the remaining part of the duration.
  tween_ = Tweens::To<float>([this] { return progress_; }, [this](float v) { Apply(v); }, 1.0f,
                             showDuration * (1.0f - progress_))
               .SetEase(Ease::OutBack)
               .SetUpdate(true)
               .SetTarget(this)
               .OnComplete([this] { Finish(State::Shown); });
}

void UIView::Hide(bool instant) {
  Settle();
  if (!baseScaleKnown_) {
    baseScale_ = transform().localScale();
    baseScaleKnown_ = true;
  }
  tween_.Kill();
  if (instant || hideDuration <= 0.0f || !scene() || state_ == State::Hidden) {
    // A view already at rest in Hidden raises no second OnHidden.
    if (state_ != State::Hidden || progress_ != 0.0f) Finish(State::Hidden);
    return;
  }
  state_ = State::Hiding;
  tween_ =
      Tweens::To<float>([this] { return progress_; }, [this](float v) { Apply(v); }, 0.0f, hideDuration * progress_)
          .SetEase(Ease::InQuad)
          .SetUpdate(true)
          .SetTarget(this)
          .OnComplete([this] { Finish(State::Hidden); });
}

}  // namespace engine
