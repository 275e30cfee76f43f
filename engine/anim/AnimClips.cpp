/*
 * Computes poses from formulas: for a controller, a state name and a phase, a bone gets a rotation
 * and an offset relative to its rest pose. SampleAll is the main path; it picks the controller's
 * pose function and runs it over the bones in BoneNames order, while Sample takes one entry from
 * the same result. Length and Loops give the timing a caller needs to turn seconds into a phase,
 * and Turn makes a pose's angles into a quaternion. Apart from the constant name tables nothing is
 * stored, so equal inputs give equal poses.
 */
#include "engine/anim/AnimClips.h"

#include <cmath>

#include "engine/core/Transform.h"

namespace engine {

namespace {

constexpr float kTau = 6.2831853f;

// Humanoid bone indices (the order of the names below).
enum H { Hips, LUpLeg, LLeg, RUpLeg, RLeg, Spine, Chest, Head, LArm, LForeArm, RArm, RForeArm };
// Bone indices for the Bow controller and, below, the Catch one. BoneNames lists its names in
// these orders; reordering one side alone would send curves to the wrong bones.
enum B { UpperLimb, LowerLimb, String };
enum C { Grip, LeftWing, RightWing };

// A sine over the phase: with one cycle it is 0 at t = 0, 1 at 0.25 and -1 at 0.75. Whole cycle
// counts make phase 1 meet phase 0, so a looping clip joins without a jump.
float Wave(float t, float cycles = 1.0f, float shift = 0.0f) {
  return std::sin((t * cycles + shift) * kTau);
}
// 0 -> 1 -> 0 over the clip, peaking at `peak`.
float Bump(float t, float peak) {
  // `peak` must lie strictly between 0 and 1, as the two sides divide by it and by its complement.
  // With 0.4, t = 0.2 gives 0.5 and t = 0.7 gives 0.3 / 0.6 = 0.5.
  return t < peak ? t / peak : (1.0f - t) / (1.0f - peak);
}

enum class HState { Idle, Walk, Attack, Dance, None };

HState HumanoidState(std::string_view s) {
  if (s == "Idle") return HState::Idle;
  if (s == "Walk") return HState::Walk;
  if (s == "Attack") return HState::Attack;
  if (s == "Dance") return HState::Dance;
  return HState::None;
}

// The curves a humanoid clip's bones share at one phase (each computed once per pose).
struct HWaves {
  float w = 0.0f, w2 = 0.0f, bend = 0.0f, bendR = 0.0f, swing = 0.0f;
};

HWaves HumanoidWaves(HState s, float t) {
  HWaves v;
  switch (s) {
    case HState::Idle:
      v.w = Wave(t);
      break;  // breathing
    case HState::Walk:
      v.w = Wave(t);
      // Shifted by a quarter, the sine becomes a cosine, whose two halves bend the knees in turn:
      // at t = 0 the left knee gets 1 and the right 0, at t = 0.5 the reverse.
      v.bend = std::max(0.0f, Wave(t, 1.0f, 0.25f));
      v.bendR = std::max(0.0f, -Wave(t, 1.0f, 0.25f));
      break;
    case HState::Attack:
      v.swing = Bump(t, 0.4f);
      break;
    case HState::Dance:
      v.w = Wave(t);
      v.w2 = Wave(t, 2.0f);
      break;
    case HState::None:
      break;
  }
  return v;
}

BonePose Humanoid(HState s, const HWaves& v, int bone) {
  BonePose p;
  if (s == HState::Idle) {
    const float breathe = v.w;
    if (bone == Chest) p.euler.x = 2.0f * breathe;
    if (bone == Head) p.euler.x = -1.5f * breathe;
    if (bone == LArm) p.euler.z = 4.0f + 2.0f * breathe;
    if (bone == RArm) p.euler.z = -4.0f - 2.0f * breathe;
  } else if (s == HState::Walk) {
    const float w = v.w, bend = v.bend, bendR = v.bendR;
    switch (bone) {
      case Hips:
        p.offset.y = 0.03f * std::abs(w);
        p.euler.y = 5.0f * w;
        break;
      case LUpLeg:
        p.euler.x = -30.0f * w;
        break;
      case RUpLeg:
        p.euler.x = 30.0f * w;
        break;
      case LLeg:
        p.euler.x = 40.0f * bend;
        break;
      case RLeg:
        p.euler.x = 40.0f * bendR;
        break;
      case Spine:
        p.euler.y = -5.0f * w;
        break;
      case LArm:
        p.euler.x = 25.0f * w;
        p.euler.z = 5.0f;
        break;
      case RArm:
        p.euler.x = -25.0f * w;
        p.euler.z = -5.0f;
        break;
      case LForeArm:
        p.euler.x = -15.0f;
        break;
      case RForeArm:
        p.euler.x = -15.0f;
        break;
      default:
        break;
    }
  } else if (s == HState::Attack) {
    const float swing = v.swing;
    switch (bone) {
      case Spine:
        p.euler.x = 15.0f * swing;
        break;
      case Chest:
        p.euler.y = -20.0f * swing;
        break;
      case RArm:
        p.euler.x = -120.0f * swing;
        break;
      case RForeArm:
        p.euler.x = -30.0f * swing;
        break;
      case LArm:
        p.euler.x = -40.0f * swing;
        break;
      default:
        break;
    }
  } else if (s == HState::Dance) {
    const float w = v.w, w2 = v.w2;
    switch (bone) {
      case Hips:
        p.offset.y = 0.05f * std::abs(w2);
        p.euler.y = 20.0f * w;
        break;
      case Chest:
        p.euler.z = 10.0f * w;
        break;
      case Head:
        p.euler.z = -8.0f * w2;
        break;
      case LArm:
        p.euler.z = 120.0f + 20.0f * w2;
        break;
      case RArm:
        p.euler.z = -120.0f - 20.0f * w2;
        break;
      case LForeArm:
        p.euler.x = -40.0f * std::abs(w);
        break;
      case RForeArm:
        p.euler.x = -40.0f * std::abs(w);
        break;
      case LUpLeg:
        // Each leg moves on its own half of w2: at t = 0.125 w2 is 1 and only the left leg turns,
        // by -15 degrees; at t = 0.375 it is -1 and only the right one does.
        p.euler.x = -15.0f * std::max(0.0f, w2);
        break;
      case RUpLeg:
        p.euler.x = -15.0f * std::max(0.0f, -w2);
        break;
      default:
        break;
    }
  }
  return p;
}

BonePose Bow(std::string_view s, int bone, float t) {
  BonePose p;
  if (s == "Shoot") {
    const float snap = 1.0f - t;  // the string springs back
    if (bone == UpperLimb) p.euler.x = -4.0f * snap;
    if (bone == LowerLimb) p.euler.x = 4.0f * snap;
    // Three swings of the string shrink to nothing by t = 1, so the clip ends in the rest pose
    // that Idle holds.
    if (bone == String) p.offset.z = 0.02f * Wave(t, 3.0f) * snap;
  } else if (s == "Reload") {
    // At t = 0.3 the draw is 0.5: limbs at 4 and -4 degrees, string back by 0.125. With a clip of
    // 0.5 s the full draw is reached after 0.3 s.
    const float draw = t < 0.6f ? t / 0.6f : 1.0f;  // pulled back and held for the next shot
    if (bone == UpperLimb) p.euler.x = 8.0f * draw;
    if (bone == LowerLimb) p.euler.x = -8.0f * draw;
    if (bone == String) p.offset.z = -0.25f * draw;
  } else if (s == "Move") {
    const float w = Wave(t);
    if (bone == UpperLimb) p.euler.z = 2.0f * w;
    if (bone == LowerLimb) p.euler.z = 2.0f * w;
  }
  return p;
}

BonePose Catch(std::string_view s, int bone, float t) {
  BonePose p;
  const float flap = 35.0f * Wave(t);
  if (bone == LeftWing) p.euler.z = flap;
  if (bone == RightWing) p.euler.z = -flap;
  // Catch ends at 70 degrees, the angle Hold keeps, so the change of state does not jerk the grip.
  if (bone == Grip) {
    if (s == "Catch")
      p.euler.x = 70.0f * t;
    else if (s == "Hold")
      p.euler.x = 70.0f;
  }
  return p;
}

// -0 compares equal to 0, so the sign bit is checked too: Turn must count -0 as a turned axis,
// because its shortcut relies on the exact unit quaternion of a +0 angle.
bool PositiveZero(float v) {
  return v == 0.0f && !std::signbit(v);
}
}  // namespace

// A turn by +0 is the unit quaternion, and a product with it keeps the other factor, its zero
// parts made +0 (the other factor's w being positive): a turn about one axis is that axis's
// quaternion alone. Anything else (more axes, a turn past half a circle) takes Transform::Euler.
glm::quat AnimClips::Turn(const glm::vec3& d) {
  const bool x0 = PositiveZero(d.x), y0 = PositiveZero(d.y), z0 = PositiveZero(d.z);
  const int turned = (x0 ? 0 : 1) + (y0 ? 0 : 1) + (z0 ? 0 : 1);
  if (turned == 1) {
    // Picks the one turned axis and converts its degrees to radians: 90 about x gives a half angle
    // of 0.785 and the quaternion (0.707, 0.707, 0, 0), w first.
    const float r = (x0 ? (y0 ? d.z : d.y) : d.x) * static_cast<float>(0.01745329251994329576923690768489);
    const float half = r * 0.5f;
    const float s = std::sin(half);
    const float c = std::cos(half);
    if (c > 0.0f) {
      const float part = s == 0.0f ? 0.0f : s;  // a zero part comes out +0
      if (!x0) return glm::quat(c, part, 0.0f, 0.0f);
      if (!y0) return glm::quat(c, 0.0f, part, 0.0f);
      return glm::quat(c, 0.0f, 0.0f, part);
    }
  }
  return Transform::Euler(d);
}

const std::vector<std::string_view>& AnimClips::BoneNames(AnimController c) {
  static const std::vector<std::string_view> humanoid = {"Hips",     "LeftUpLeg",   "LeftLeg",  "RightUpLeg",
                                                         "RightLeg", "Spine",       "Chest",    "Head",
                                                         "LeftArm",  "LeftForeArm", "RightArm", "RightForeArm"};
  static const std::vector<std::string_view> bow = {"UpperLimb", "LowerLimb", "String"};
  static const std::vector<std::string_view> grip = {"Grip", "LeftWing", "RightWing"};
  switch (c) {
    case AnimController::Humanoid:
      return humanoid;
    case AnimController::Bow:
      return bow;
    case AnimController::Catch:
      return grip;
  }
  return humanoid;
}

float AnimClips::Length(AnimController c, std::string_view s) {
  switch (c) {
    case AnimController::Humanoid:
      if (s == "Idle") return 2.0f;
      if (s == "Walk") return 1.0f;
      if (s == "Attack") return 0.8f;
      if (s == "Dance") return 1.2f;
      break;
    case AnimController::Bow:
      if (s == "Idle") return 2.0f;
      if (s == "Move") return 0.8f;
      if (s == "Shoot") return 0.3f;
      if (s == "Reload") return 0.5f;
      break;
    case AnimController::Catch:
      if (s == "Idle" || s == "Hold") return 1.0f;
      if (s == "Catch") return 0.5f;
      break;
  }
  return 0.0f;
}

// Decided by name alone, whatever the controller. An unknown state counts as looping, so an
// animator in one never sees its clip end.
bool AnimClips::Loops(AnimController c, std::string_view s) {
  return !(s == "Attack" || s == "Shoot" || s == "Reload" || s == "Catch");
}

BonePose AnimClips::Sample(AnimController c, std::string_view s, int bone, float t) {
  BonePose p;
  if (bone >= 0 && bone < kMaxBones) {
    BonePose all[kMaxBones];
    SampleAll(c, s, t, all);
    p = all[bone];
  }
  return p;
}

// Writes one entry per bone of the controller and leaves the rest of `out` as it was. No
// controller may name more than kMaxBones bones, or the loops would run past the array; the
// humanoid, the largest, has 12.
void AnimClips::SampleAll(AnimController c, std::string_view s, float t, BonePose out[kMaxBones]) {
  const int n = static_cast<int>(BoneNames(c).size());
  switch (c) {
    case AnimController::Humanoid: {
      const HState st = HumanoidState(s);
      const HWaves v = HumanoidWaves(st, t);
      for (int b = 0; b < n; ++b) out[b] = Humanoid(st, v, b);
      break;
    }
    case AnimController::Bow:
      for (int b = 0; b < n; ++b) out[b] = Bow(s, b, t);
      break;
    case AnimController::Catch:
      for (int b = 0; b < n; ++b) out[b] = Catch(s, b, t);
      break;
  }
}

}  // namespace engine
