#include "game/enemy/Ragdoll.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace {

void Solid(engine::Collider* c) {
  if (!c) return;
  c->isTrigger = false;
  c->SetEnabled(true);
}

void DisabledTrigger(engine::Collider* c) {
  if (!c) return;
  c->isTrigger = true;
  c->SetEnabled(false);
}

void Dynamic(engine::Rigidbody* rb) {
  if (!rb) return;
  rb->SetKinematic(false);
  rb->SetUseGravity(true);
}

// A fallen body's parts sleep once all of them have stayed slow this long (the world's delay is
// 0.5 s), counted only once a part has moved fast (Rigidbody::SetSleepDelay). A thrown body in the
// air is never slow that long (gravity alone changes its speed by 2.5 m/s in a quarter second),
// and one let go while standing, which starts to topple slowly, keeps the world's delay until it
// has fallen; so only a body that has come to lie sleeps sooner, and the quarter second it saves
// is the still end of its settling.
constexpr float kFallenSleepDelay = 0.25f;

// A dead body's ragdoll is what costs most while it flies and settles (its 11 joints' rows are
// most of the solver's work in a fight), and nothing it does afterwards depends on how exactly
// its joints hold. So its island is solved with 6 passes instead of the world's 10: over level
// 17's fight the two ends of a dead body's joints lie 1.1 cm apart on average (0.9 cm with 10)
// and at most 15 cm in a hard landing (16 cm with 10). And it counts as still under 0.4 m/s and
// 2.5 rad/s (the world's: 0.3 m/s, 1.5 rad/s): the small parts of a body that has come to lie
// (a forearm, the head) flick past 1.5 rad/s for a step or two while turning a few degrees, which
// kept the whole body awake for another quarter second each time.
constexpr int kDeadSolverPasses = 6;
constexpr float kDeadSleepSpeed = 0.4f;
constexpr float kDeadSleepTurnRate = 2.5f;

void Kinematic(engine::Rigidbody* rb) {
  if (!rb) return;
  rb->SetKinematic(true);
  rb->SetUseGravity(false);
}

}  // namespace

Ragdoll::Ragdoll(const Ragdoll& other)
    : Component(other),
      MainCollider(other.MainCollider),
      MainRigibody(other.MainRigibody),
      Animator(other.Animator),
      Parts(other.Parts) {}

void Ragdoll::FillParts() {
  for (RagdollPartRefs* p : gameObject()->GetComponentsInChildren<RagdollPartRefs>(false)) {
    Parts.emplace_back(p);
    p->InitPart();
  }
}

void Ragdoll::InitParts() {
  Parts.clear();
  FillParts();
  engine::Log::Warning("Не забудь проставить PartType у каждой из частей Ragdoll");
}

void Ragdoll::InitRagdoll() {
  Wake();
  SetDead(false);
  Parts.clear();
  Animator = gameObject()->GetComponent<engine::Animator>();
  FillParts();
  for (auto& ref : Parts) {
    if (RagdollPartRefs* p = ref.get()) {
      Kinematic(p->Rigidbody.get());
      DisabledTrigger(p->Collider.get());
    }
  }
}

void Ragdoll::PushPart(RagdollPartRefs& part) {
  if (engine::Rigidbody* rb = part.Rigidbody.get()) rb->AddForce(ForceDirection * ForcePower, ForceMode);
}

void Ragdoll::RestPartsWhenStill() {
  engine::Rigidbody* first = nullptr;
  for (auto& ref : Parts) {
    RagdollPartRefs* p = ref.get();
    engine::Rigidbody* rb = p ? p->Rigidbody.get() : nullptr;
    if (!rb) continue;
    rb->SetRestsWhenAsleep(true);
    rb->SetSleepDelay(kFallenSleepDelay);
    if (partsTied_) continue;
    if (first)
      rb->TieRest(*first);
    else
      first = rb;
  }
  partsTied_ = true;
}

void Ragdoll::ActivateRagdoll() {
  Wake();
  RestPartsWhenStill();
  DisabledTrigger(MainCollider.get());
  Kinematic(MainRigibody.get());
  for (auto& ref : Parts) {
    RagdollPartRefs* p = ref.get();
    if (!p) continue;
    Solid(p->Collider.get());
    Dynamic(p->Rigidbody.get());
    PushPart(*p);
  }
  if (engine::Animator* a = Animator.get()) a->SetEnabled(false);
}

void Ragdoll::DeActivateRagdoll() {
  Wake();
  SetDead(false);
  Solid(MainCollider.get());
  Dynamic(MainRigibody.get());
  for (auto& ref : Parts) {
    RagdollPartRefs* p = ref.get();
    if (!p) continue;
    Solid(p->Collider.get());
    Kinematic(p->Rigidbody.get());
    PushPart(*p);  // kinematic bodies ignore it
  }
  if (engine::Animator* a = Animator.get()) a->SetEnabled(true);
}

void Ragdoll::AddForce() {
  Wake();
  RestPartsWhenStill();
  for (auto& ref : Parts) {
    RagdollPartRefs* p = ref.get();
    if (!p) continue;
    Dynamic(p->Rigidbody.get());
    PushPart(*p);
  }
}

void Ragdoll::ActivateRagdollRigidbodies() {
  Wake();
  RestPartsWhenStill();
  for (auto& ref : Parts)
    if (RagdollPartRefs* p = ref.get()) Dynamic(p->Rigidbody.get());
}

void Ragdoll::DeActivateRagdollRigidbodies() {
  Wake();
  SetDead(false);
  for (auto& ref : Parts)
    if (RagdollPartRefs* p = ref.get()) Kinematic(p->Rigidbody.get());
}

void Ragdoll::ActivateRagdollColliders() {
  Wake();
  for (auto& ref : Parts)
    if (RagdollPartRefs* p = ref.get()) Solid(p->Collider.get());
}

void Ragdoll::DeactivateRagdollColliders() {
  Wake();
  for (auto& ref : Parts)
    if (RagdollPartRefs* p = ref.get()) DisabledTrigger(p->Collider.get());
}

void Ragdoll::SetDead(bool dead) {
  if (dead == dead_) return;
  dead_ = dead;
  for (auto& ref : Parts)
    if (RagdollPartRefs* p = ref.get())
      if (engine::Rigidbody* rb = p->Rigidbody.get()) {
        rb->SetSolverPasses(dead ? kDeadSolverPasses : 0);
        rb->SetSleepSpeeds(dead ? kDeadSleepSpeed : 0.0f, dead ? kDeadSleepTurnRate : 0.0f);
      }
}

void Ragdoll::Rest() {
  SetResting(true);
}

void Ragdoll::Wake() {
  if (resting_) SetResting(false);
}

void Ragdoll::SetResting(bool resting) {
  resting_ = resting;
  if (engine::Animator* a = Animator.get()) a->SetResting(resting);
  for (auto& ref : Parts)
    if (RagdollPartRefs* p = ref.get())
      if (engine::Rigidbody* rb = p->Rigidbody.get()) rb->SetResting(resting);
  if (engine::Rigidbody* rb = MainRigibody.get()) rb->SetResting(resting);
  if (engine::Rigidbody* rb = gameObject()->GetComponentInParent<engine::Rigidbody>()) rb->SetResting(resting);
}
