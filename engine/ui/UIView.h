#pragma once
// A screen or panel shown and hidden with an animation (fade and scale, in real time so slow
// motion does not slow the menus).
//
// States: Hidden -> Showing -> Shown -> Hiding -> Hidden. While Showing and Shown the view is
// drawn and takes pointers; from the moment Hide() is called it takes none, and once Hidden it
// is neither drawn nor hit (its object stays active, so the components on it keep running,
// unless deactivateWhenHidden). IsShown() is true from Show() on until Hide().
//
//   view->Show();          // animated
//   view->Hide(true);      // at once
#include <glm/glm.hpp>

#include "engine/core/Channel.h"
#include "engine/core/Component.h"
#include "engine/core/Tween.h"

namespace engine {

class UIView : public Component {
  ENGINE_COMPONENT(UIView)

 public:
  enum class State { Hidden, Showing, Shown, Hiding };

  // The state before the first Show or Hide; settled at Start (may be set right after adding).
  bool startHidden = true;
  float showDuration = 0.25f;  // real seconds
  float hideDuration = 0.2f;
  float hiddenScale = 0.85f;  // the scale it grows from and shrinks to (1: fade only)
  bool fade = true;
  bool deactivateWhenHidden = false;

  Channel<> OnShown{"UIView", "OnShown"};    // the show animation ended
  Channel<> OnHidden{"UIView", "OnHidden"};  // the hide animation ended

  void Show(bool instant = false);
  void Hide(bool instant = false);
  void ShowImmediate() { Show(true); }
  void HideImmediate() { Hide(true); }

  State state() const { return decided_ ? state_ : (startHidden ? State::Hidden : State::Shown); }
  bool IsShown() const { return state() == State::Showing || state() == State::Shown; }
  bool IsVisible() const { return state() != State::Hidden; }
  bool IsAnimating() const { return state() == State::Showing || state() == State::Hiding; }
  bool acceptsPointers() const { return IsShown(); }
  // Alpha the view multiplies into its subtree (0..1).
  float alpha() const { return fade ? (decided_ ? progress_ : (startHidden ? 0.0f : 1.0f)) : 1.0f; }
  static const char* StateName(State s);

 protected:
  void Awake() override;
  void Start() override;

 private:
  void Settle();  // fixes the start state on the first Show, Hide or Start
  void Apply(float progress);
  void Finish(State target);

  State state_ = State::Shown;
  float progress_ = 1.0f;  // 0 hidden, 1 shown
  bool decided_ = false;   // Show or Hide was called before waking
  bool baseScaleKnown_ = false;
  glm::vec3 baseScale_{1.0f};
  TweenRef tween_;
};

}  // namespace engine
