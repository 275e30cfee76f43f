/*
 * Each Advance moves the clock of the current state, applies a transition if one is due, then
 * poses the bones unless the animator is resting. The parameter setters only record bools and
 * triggers, which take effect at the next Advance; Enter does the switch. BindBones has to read
 * the rest pose before the first Pose, since poses are built on top of it. CurrentClip keeps the
 * length and looping of the current state for both Advance and Pose.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimClips.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

using namespace std::string_view_literals;

namespace {
const int kWalk = Animator::StringToHash("isWalk");
const int kDance = Animator::StringToHash("isDance");
const int kAttack = Animator::StringToHash("Attack");
const int kMove = Animator::StringToHash("Move");
const int kShoot = Animator::StringToHash("Shoot");
const int kReload = Animator::StringToHash("Reload");
const int kCatch = Animator::StringToHash("Catch");
}  // namespace

Animator::Animator() {
  bools_.reserve(kParameterRoom);
  triggers_.reserve(kParameterRoom);
}

// The bones, the resting flag, the cached clip and OnClipEnd start fresh in a copy, so it binds
// the bones under its own object and carries over no listeners.
Animator::Animator(const Animator& other)
    : Component(other), controller(other.controller), speed(other.speed), state_(other.state_), time_(other.time_) {
  // A copied vector holds only its size: make the room first, then copy into it.
  bools_.reserve(std::max(kParameterRoom, other.bools_.size()));
  bools_ = other.bools_;
  triggers_.reserve(std::max(kParameterRoom, other.triggers_.size()));
  triggers_ = other.triggers_;
}

int Animator::StringToHash(std::string_view name) {
  uint32_t h = 2166136261u;
  for (char ch : name) {
    // The cast keeps bytes above 127 positive, so the hash is the same whether char is signed or
    // not.
    h ^= static_cast<uint8_t>(ch);
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

void Animator::SetBool(int id, bool value) {
  for (auto& [k, v] : bools_)
    if (k == id) {
      v = value;
      return;
    }
  bools_.emplace_back(id, value);
}

bool Animator::GetBool(int id) const {
  for (auto& [k, v] : bools_)
    if (k == id) return v;
  return false;
}

void Animator::SetTrigger(int id) {
  // Held at most once, so a trigger set twice before an Advance fires a single transition.
  if (!IsTriggerSet(id)) triggers_.push_back(id);
}

void Animator::ResetTrigger(int id) {
  triggers_.erase(std::remove(triggers_.begin(), triggers_.end(), id), triggers_.end());
}

bool Animator::IsTriggerSet(int id) const {
  return std::find(triggers_.begin(), triggers_.end(), id) != triggers_.end();
}

bool Animator::ConsumeTrigger(int id) {
  if (!IsTriggerSet(id)) return false;
  ResetTrigger(id);
  return true;
}

float Animator::normalizedTime() const {
  const float len = AnimClips::Length(controller, state_);
  return len > 0.0f ? time_ / len : 0.0f;
}

const Animator::Clip& Animator::CurrentClip() {
  // `controller` is public and can change without Enter, so the cache also remembers which
  // controller it was filled for.
  if (!clipKnown_ || clipController_ != controller) {
    clip_.length = AnimClips::Length(controller, state_);
    clip_.loops = AnimClips::Loops(controller, state_);
    clipController_ = controller;
    clipKnown_ = true;
  }
  return clip_;
}

void Animator::BindBones() {
  bones_.clear();
  const auto& names = AnimClips::BoneNames(controller);
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string_view n = names[i];
    SceneObject* o = gameObject()->FindInChildren(n, true);
    if (!o) continue;
    Bone b;
    b.name = std::string(n);
    // The position in BoneNames, not in bones_: absent bones make the two differ, and Pose finds a
    // bone's pose by this index.
    b.index = static_cast<int>(i);
    b.transform = &o->transform();
    b.restPosition = o->transform().localPosition();
    b.restRotation = o->transform().localRotation();
    b.heldRotation = glm::normalize(b.restRotation * Transform::Euler(glm::vec3(0.0f)));
    bones_.push_back(std::move(b));
  }
  bound_ = true;
}

void Animator::OnEnable() {
  // Binding again on a later enable would take whatever pose the bones then have as their rest
  // pose.
  if (!bound_) BindBones();
}

void Animator::Enter(const std::string& state) {
  state_ = state;
  time_ = 0.0f;
  clipKnown_ = false;
}

void Animator::Advance(float dt) {
  if (!bound_ && gameObject()) BindBones();
  time_ += dt * speed;
  const Clip& clip = CurrentClip();
  const float len = clip.length;
  const bool oneShot = !clip.loops;
  // Attack at 0.78 s with a dt of 0.05 and speed 1 reaches 0.83, past its 0.8. With no parameter
  // set, the state becomes Idle with its clock at 0, the extra 0.03 s is dropped, and OnClipEnd
  // gets "Attack".
  const bool ended = oneShot && len > 0.0f && time_ >= len;

  // Transitions: triggers first (from any state), then the bool-driven base state. The names
  // are literals, so a frame without a transition builds no string.
  std::string_view next;
  switch (controller) {
    case AnimController::Humanoid: {
      // A trigger also cuts in on a running one-shot, even on Attack itself, which starts over.
      // OnClipEnd is not raised for a clip cut short this way.
      if (ConsumeTrigger(kAttack))
        next = "Attack"sv;
      else if (!oneShot || ended) {
        const std::string_view base = GetBool(kDance) ? "Dance"sv : GetBool(kWalk) ? "Walk"sv : "Idle"sv;
        if (base != state_) next = base;
      }
      break;
    }
    case AnimController::Bow: {
      // With both triggers set, Shoot is taken and Reload stays set for the next Advance.
      if (ConsumeTrigger(kShoot))
        next = "Shoot"sv;
      else if (ConsumeTrigger(kReload))
        next = "Reload"sv;
      else if (!oneShot || ended) {
        const std::string_view base = GetBool(kMove) ? "Move"sv : "Idle"sv;
        if (base != state_) next = base;
      }
      break;
    }
    case AnimController::Catch: {
      if (ConsumeTrigger(kCatch))
        next = "Catch"sv;
      else if (ended)
        next = "Hold"sv;
      break;
    }
  }
  if (!ended) {
    if (!next.empty()) Enter(std::string(next));
    if (!resting_) Pose();
    return;
  }
  const std::string finished = state_;
  if (!next.empty())
    Enter(std::string(next));
  else
    time_ = len;
  // Raised after the switch, so a listener already sees the new state in currentState. `finished`
  // is a copy because Enter overwrites state_.
  OnClipEnd.Raise(finished);
  if (!resting_) Pose();
}

void Animator::SetResting(bool resting) {
  if (resting_ == resting) return;
  resting_ = resting;
  if (!resting && bound_ && isActiveAndEnabled()) Pose();
}

void Animator::Pose() {
  const Clip& clip = CurrentClip();
  const float len = clip.length;
  float phase = 0.0f;
  if (len > 0.0f) {
    phase = time_ / len;
    // The clock of a looping clip runs on, so whole rounds are taken off: Walk at 2.25 s has phase
    // 0.25. A one-shot stops at 1.
    if (clip.loops)
      phase -= std::floor(phase);
    else
      phase = std::min(phase, 1.0f);
  }
  BonePose poses[AnimClips::kMaxBones];
  AnimClips::SampleAll(controller, state_, phase, poses);
  for (Bone& b : bones_) {
    Transform* t = b.transform.get();
    if (!t || b.index < 0 || b.index >= AnimClips::kMaxBones) continue;
    const BonePose& p = poses[b.index];
    // A bone the clip holds still keeps its pose untouched, so nothing that follows the
    // transform (a kinematic body part) sees a change. An unturned bone takes the rest
    // rotation worked out the same way once, at binding.
    const glm::quat rotation =
        p.euler == glm::vec3(0.0f) ? b.heldRotation : glm::normalize(b.restRotation * AnimClips::Turn(p.euler));
    const glm::vec3 position = b.restPosition + p.offset;
    if (t->localRotation() != rotation) t->SetLocalRotation(rotation);
    if (t->localPosition() != position) t->SetLocalPosition(position);
  }
}

void Animator::LateUpdate() {
  Advance(Time::deltaTime);
}

}  // namespace engine
