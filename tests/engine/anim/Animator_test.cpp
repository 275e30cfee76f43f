/*
 * Drives Animator by hand with fixed time steps and checks the three things it produces: the state
 * chosen from bools and triggers, the clip-end events, and the local rotations written to child
 * objects that bear bone names. Parameters are set first and take effect at the next Advance, so a
 * zero-length Advance is used to enter a state without moving time. The pose tests compare
 * quaternions bit for bit, first for the clips' own turn function and then for whole bodies built
 * from the clips' bone lists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "engine/anim/AnimClips.h"
#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

using namespace engine;

namespace {

TEST(Animator, IdsAreStableFnv1aOfTheName) {
  // The second name is put together at run time, so equal ids must come from the characters and
  // not from the address of a shared literal.
  EXPECT_EQ(Animator::StringToHash("isWalk"), Animator::StringToHash(std::string("is") + "Walk"));
  EXPECT_NE(Animator::StringToHash("isWalk"), Animator::StringToHash("iswalk"));
  EXPECT_EQ(static_cast<uint32_t>(Animator::StringToHash("")), 2166136261u);
  // The cast compares the id as unsigned: this value is above 2147483647, the largest a signed
  // 32-bit integer holds.
  EXPECT_EQ(static_cast<uint32_t>(Animator::StringToHash("a")), 0xe40c292cu);  // FNV-1a reference value
}

TEST(Animator, ParametersByNameAndIdAreTheSame) {
  Scene scene;
  auto* a = scene.CreateObject("Body")->AddComponent<Animator>();
  a->SetBool("isWalk", true);
  EXPECT_TRUE(a->GetBool(Animator::StringToHash("isWalk")));
  a->SetBool(Animator::StringToHash("isWalk"), false);
  EXPECT_FALSE(a->GetBool("isWalk"));
  // Reading a bool that was never set gives false and needs no earlier declaration.
  EXPECT_FALSE(a->GetBool("neverSet"));
  a->SetTrigger("Attack");
  EXPECT_TRUE(a->IsTriggerSet(Animator::StringToHash("Attack")));
  a->ResetTrigger(Animator::StringToHash("Attack"));
  EXPECT_FALSE(a->IsTriggerSet(Animator::StringToHash("Attack")));
}

// One animator runs through all steps of a case, so each expected state depends on the steps
// before it. Attack shows the return path: isWalk is still true when the clip runs out, so the
// state goes back to Walk and not to Idle.
TEST(Animator, StatesFollowParametersAndOneShotsEndWithAnEvent) {
  struct Step {
    const char* set;  // "b:name=1", "t:name" or ""
    float dt;
    const char* state;
  };
  struct Case {
    AnimController controller;
    std::vector<Step> steps;
    // Names of the clips that ran to their end, in order. In the Bow case Reload interrupts Shoot,
    // so Shoot is absent from the list.
    std::vector<std::string> ended;
  };
  const Case cases[] = {
      {AnimController::Humanoid,
       {{"", 0.1f, "Idle"},
        {"b:isWalk=1", 0.1f, "Walk"},
        {"t:Attack", 0.1f, "Attack"},
        {"", 0.5f, "Attack"},
        {"", 0.5f, "Walk"},
        {"b:isDance=1", 0.1f, "Dance"},
        {"b:isDance=0", 0.1f, "Walk"}},
       {"Attack"}},
      {AnimController::Bow,
       {{"t:Shoot", 0.1f, "Shoot"},
        {"t:Reload", 0.1f, "Reload"},
        {"b:Move=1", 0.6f, "Move"},
        {"b:Move=0", 0.1f, "Idle"}},
       {"Reload"}},
      {AnimController::Catch, {{"", 0.1f, "Idle"}, {"t:Catch", 0.1f, "Catch"}, {"", 0.6f, "Hold"}}, {"Catch"}},
  };
  for (const Case& c : cases) {
    Scene scene;
    auto* a = scene.CreateObject("Thing")->AddComponent<Animator>();
    a->controller = c.controller;
    std::vector<std::string> ended;
    // The subscriber is added before the first Advance so that no end event is missed. It holds a
    // reference to ended, which lives as long as this case's scene is ticked.
    a->OnClipEnd.Subscribe([&ended](std::string s) { ended.push_back(s); });
    for (const Step& s : c.steps) {
      std::string set = s.set;
      // For "b:isWalk=1", ten characters long, substr(2, 6) cuts out "isWalk" and the last
      // character gives the value. The value must therefore be a single digit. An empty command
      // matches neither prefix and only lets time pass.
      if (set.rfind("b:", 0) == 0) a->SetBool(set.substr(2, set.size() - 4), set.back() == '1');
      if (set.rfind("t:", 0) == 0) a->SetTrigger(set.substr(2));
      a->Advance(s.dt);
      EXPECT_EQ(a->currentState(), s.state) << "after " << s.set;
    }
    EXPECT_EQ(ended, c.ended);
  }
}

TEST(Animator, PosesNamedBonesAndLeavesThemAloneWhenDisabledOrAtSpeedZero) {
  Scene scene;
  SceneObject* body = scene.CreateObject("Body");
  SceneObject* leg = body->AddChild("LeftUpLeg");
  auto* a = body->AddComponent<Animator>();
  a->SetBool("isWalk", true);
  a->Advance(0.0f);  // Idle -> Walk
  a->Advance(0.25f);
  const glm::quat walking = leg->transform().localRotation();
  EXPECT_GT(std::abs(glm::angle(walking)), 0.1f);
  // The zero-length Advance spent no time in Walk, so a quarter second alone brings the phase to
  // 0.25: the walk clip lasts one second at speed 1.
  EXPECT_NEAR(a->normalizedTime(), 0.25f, 1e-4f);
  a->speed = 0.0f;
  a->Advance(0.25f);
  EXPECT_NEAR(a->normalizedTime(), 0.25f, 1e-4f);
  a->speed = 1.0f;
  a->SetEnabled(false);
  // The leg is put at the identity by hand, so any write by the disabled animator during the ticks
  // would show.
  leg->transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
  // Scene.Tick is used here in place of Advance because the enabled flag is to be tested through
  // the scene's own update.
  for (int i = 0; i < 5; ++i) scene.Tick(0.05f);
  EXPECT_EQ(leg->transform().localRotation(), glm::quat(1, 0, 0, 0));
  a->SetEnabled(true);
  for (int i = 0; i < 5; ++i) scene.Tick(0.05f);
  EXPECT_NE(leg->transform().localRotation(), glm::quat(1, 0, 0, 0));
}

// A resting animator leaves its bones alone but keeps time: woken, it poses them as one that
// never rested.
TEST(Animator, ARestingAnimatorKeepsTimeAndPosesAsIfItHadNeverRested) {
  Scene scene;
  // Builds two bodies with the same bones and parameters, so that resting is the one difference
  // between them.
  auto make = [&scene](const char* name) {
    SceneObject* body = scene.CreateObject(name);
    body->AddChild("LeftUpLeg");
    body->AddChild("RightArm");
    auto* a = body->AddComponent<Animator>();
    a->SetBool("isWalk", true);
    return a;
  };
  Animator* awake = make("Awake");
  Animator* resting = make("Resting");
  Transform& leg = resting->gameObject()->FindInChildren("LeftUpLeg", true)->transform();
  awake->Advance(0.1f);
  resting->Advance(0.1f);
  resting->SetResting(true);
  const glm::quat held = leg.localRotation();
  // Both animators get the same sequence of steps, which is what allows the phases to be compared
  // below for exact equality and not within a tolerance.
  for (int i = 0; i < 17; ++i) {
    awake->Advance(1.0f / 60.0f);
    resting->Advance(1.0f / 60.0f);
  }
  EXPECT_EQ(leg.localRotation(), held);
  EXPECT_EQ(resting->currentState(), "Walk");
  EXPECT_EQ(resting->normalizedTime(), awake->normalizedTime());
  resting->SetResting(false);
  Transform& awakeLeg = awake->gameObject()->FindInChildren("LeftUpLeg", true)->transform();
  // No Advance comes between waking and this check: SetResting(false) itself must bring the bones
  // to the current phase.
  EXPECT_EQ(leg.localRotation(), awakeLeg.localRotation());
  EXPECT_NE(leg.localRotation(), held);
}

bool SameBits(const glm::quat& a, const glm::quat& b) {
  // Comparing bytes is stricter than operator==, which treats 0.0 and -0.0 as equal, and it also
  // lets two identical NaN patterns match, which operator== never does.
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The clips' turns take a shortcut for one-axis turns: it must give Transform::Euler's bits,
// signed zeros included, or a posed body would drift from the one posed before.
TEST(AnimClips, TurnIsTransformEulerBitForBit) {
  const float specials[] = {0.0f,
                            -0.0f,
                            1e-30f,
                            -1e-30f,
                            1e-45f,
                            15.0f,
                            -15.0f,
                            90.0f,
                            179.99f,
                            180.0f,
                            181.0f,
                            -180.0f,
                            270.0f,
                            360.0f,
                            540.0f,
                            -720.0f,
                            std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
  std::vector<glm::vec3> inputs;
  // Each special angle is tried on all three axes with 0, -0 or 5 degrees on the next one: 18 * 3
  // * 3 = 162 inputs. The two zeros keep it a one-axis turn, while 5 makes it a turn about two
  // axes unless the special angle is itself zero.
  for (float a : specials)
    for (float b : {0.0f, -0.0f, 5.0f})
      for (int axis = 0; axis < 3; ++axis) {
        glm::vec3 d(0.0f);
        d[axis] = a;
        d[(axis + 1) % 3] = b;
        inputs.push_back(d);
      }
  // The fixed seed gives the same inputs on each run, so a mismatch can be reproduced.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> angle(-400.0f, 400.0f);
  for (int i = 0; i < 200000; ++i) {
    glm::vec3 d(0.0f);
    d[i % 3] = angle(rng);
    // Most random inputs turn about one axis. Every seventh puts a negative zero on the next axis,
    // and every eleventh adds an angle on the remaining one, so the general path is compared as
    // well.
    if (i % 7 == 0) d[(i + 1) % 3] = -0.0f;
    if (i % 11 == 0) d[(i + 2) % 3] = angle(rng);
    inputs.push_back(d);
  }
  // Mismatches are counted and checked once, so a broken shortcut gives one failure and not up to
  // 200,162 of them.
  int differ = 0;
  for (const glm::vec3& d : inputs)
    if (!SameBits(AnimClips::Turn(d), Transform::Euler(d))) ++differ;
  EXPECT_EQ(differ, 0);
}

// Every bone of every clip, posed at many phases, is the rest pose times the clip's turn as
// Transform::Euler makes it.
TEST(Animator, PosesAreTheRestPoseTimesTheClipsTurnBitForBit) {
  struct Case {
    AnimController controller;
    const char* trigger;  // "" or the trigger that enters the state
    const char* flag;     // "" or the bool that holds it
  };
  const Case cases[] = {{AnimController::Humanoid, "", ""},        {AnimController::Humanoid, "", "isWalk"},
                        {AnimController::Humanoid, "", "isDance"}, {AnimController::Humanoid, "Attack", ""},
                        {AnimController::Bow, "", "Move"},         {AnimController::Bow, "Shoot", ""},
                        {AnimController::Bow, "Reload", ""},       {AnimController::Catch, "Catch", ""}};
  for (const Case& c : cases) {
    Scene scene;
    SceneObject* body = scene.CreateObject("Body");
    const auto& names = AnimClips::BoneNames(c.controller);
    for (size_t i = 0; i < names.size(); ++i) {
      Transform& t = body->AddChild(std::string(names[i]))->transform();
      // Each bone gets a rest rotation of its own, none of them the identity, so a pose that
      // ignored the rest rotation or took another bone's would not match.
      t.SetLocalRotation(glm::normalize(Transform::Euler(glm::vec3(3.0f * i, -7.0f, 11.0f - i))));
      t.SetLocalPosition(glm::vec3(0.1f * i, 1.0f, 0.0f));
    }
    auto* a = body->AddComponent<Animator>();
    a->controller = c.controller;
    if (*c.flag) a->SetBool(c.flag, true);
    if (*c.trigger) a->SetTrigger(c.trigger);
    // Enters the state under test at phase 0 without moving time; its name is then read back from
    // the animator and not repeated in the table.
    a->Advance(0.0f);
    const std::string state = a->currentState();
    // Steps of 1/37 of the clip pass its end after 37 of the 40 rounds, so looping clips are also
    // checked after wrapping. A one-shot leaves the loop as soon as its state changes.
    for (int step = 0; step < 40 && a->currentState() == state; ++step) {
      const float len = AnimClips::Length(c.controller, state);
      float phase = a->normalizedTime();
      // The expected phase follows the kind of clip: a looping one at 1.25 is sampled at 0.25, a
      // one-shot is held at 1.
      if (AnimClips::Loops(c.controller, state))
        phase -= std::floor(phase);
      else
        phase = std::min(phase, 1.0f);
      for (const Animator::Bone& b : a->bones()) {
        // A zero turn means the clip does not move this bone, and heldRotation is expected as it
        // is. Multiplying by an identity and normalizing again could change its last bits.
        const BonePose p = AnimClips::Sample(c.controller, state, b.index, phase);
        const glm::quat want =
            p.euler == glm::vec3(0.0f) ? b.heldRotation : glm::normalize(b.restRotation * Transform::Euler(p.euler));
        EXPECT_TRUE(SameBits(b.transform->localRotation(), want)) << state << " " << b.name << " at " << phase;
      }
      a->Advance(len / 37.0f);
    }
  }
}

}  // namespace
