/*
 * Holds a body's settings and the motion asked of it, and hands both to the PhysicsWorld it is
 * registered with. Velocities, impulses and forces gather in pending fields, and ForwardRequests
 * then applies them to a built dynamic body or lists them for the next sync. Without a world they
 * stay in the fields, and the getters answer from there. Changes of mode, gravity or mass go
 * through Touch instead. Bodies that must stop resting together form a ring through restTie_, a
 * closed chain in which an untied body points to itself.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

// The ring link is not copied: a walk from the copy through another body's ring would never come
// back to the copy, so its loops would not end.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other),
      drag(other.drag),
      angularDrag(other.angularDrag),
      collisionDetectionMode(other.collisionDetectionMode),
      freezeRotation(other.freezeRotation),
      isKinematic_(other.isKinematic_),
      useGravity_(other.useGravity_),
      mass_(other.mass_) {}

// The ring is linked one way, so the body before this one is found by walking all the way round;
// leaving without closing the gap would keep a dangling pointer in it.
Rigidbody::~Rigidbody() {
  if (restTie_ == this) return;
  Rigidbody* prev = restTie_;
  while (prev->restTie_ != this) prev = prev->restTie_;
  prev->restTie_ = restTie_;
}

void Rigidbody::OnEnable() {
  if (Scene* s = scene()) s->System<PhysicsWorld>().Add(this);
}

// The world clears world_ when it is destroyed, so a component disabled after that makes no call
// into it.
void Rigidbody::OnDisable() {
  if (world_) world_->Remove(this);
}

void Rigidbody::Touch() {
  if (world_) world_->Touch(this);
}

void Rigidbody::SetKinematic(bool kinematic) {
  Wake();
  if (isKinematic_ == kinematic) return;
  isKinematic_ = kinematic;
  if (kinematic) {
    // Motion gathered while dynamic is dropped, so none of it comes back when the body later turns
    // dynamic again.
    velocity_ = angularVelocity_ = pendingDv_ = pendingDw_ = pendingForce_ = pendingTorque_ = glm::vec3(0.0f);
    velocitySet_ = angularVelocitySet_ = false;
  }
  Touch();
}

void Rigidbody::SetUseGravity(bool gravity) {
  Wake();
  if (useGravity_ == gravity) return;
  useGravity_ = gravity;
  Touch();
}

void Rigidbody::SetMass(float kg) {
  Wake();
  // Zero, negative and NaN masses all become 1e-6, which keeps the divisions by mass_ in AddForce
  // and AddTorque defined.
  kg = kg > 1e-6f ? kg : 1e-6f;
  if (mass_ == kg) return;
  mass_ = kg;
  Touch();
}

glm::vec3 Rigidbody::velocity() const {
  return world_ ? world_->Velocity(this, false) : velocity_ + pendingDv_;
}
glm::vec3 Rigidbody::angularVelocity() const {
  return world_ ? world_->Velocity(this, true) : angularVelocity_ + pendingDw_;
}

void Rigidbody::SetVelocity(const glm::vec3& v) {
  Wake();
  if (isKinematic_) return;
  velocity_ = v;
  // Replaces impulses still pending, while later ones add up: a change of (0,2,0) and then a set
  // to (1,0,0) gives (1,0,0), the other order (1,2,0).
  pendingDv_ = glm::vec3(0.0f);
  velocitySet_ = true;
  if (world_) world_->ForwardRequests(this);
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
  Wake();
  if (isKinematic_) return;
  angularVelocity_ = w;
  pendingDw_ = glm::vec3(0.0f);
  angularVelocitySet_ = true;
  if (world_) world_->ForwardRequests(this);
}

void Rigidbody::AddForce(const glm::vec3& f, ForceMode mode) {
  Wake();
  if (isKinematic_) return;
  switch (mode) {
    case ForceMode::Force:
      pendingForce_ += f;
      break;
    case ForceMode::Acceleration:
      // Uses the mass at the time of the call; a later SetMass does not rescale what is already
      // gathered.
      pendingForce_ += f * mass_;
      break;
    case ForceMode::Impulse:
      pendingDv_ += f / mass_;
      break;
    case ForceMode::VelocityChange:
      pendingDv_ += f;
      break;
  }
  if (world_) world_->ForwardRequests(this);
}

void Rigidbody::AddTorque(const glm::vec3& t, ForceMode mode) {
  Wake();
  if (isKinematic_) return;
  // Angular modes treat the body as a unit-inertia sphere for the instant kinds.
  switch (mode) {
    case ForceMode::Force:
      pendingTorque_ += t;
      break;
    case ForceMode::Acceleration:
      pendingTorque_ += t * mass_;
      break;
    case ForceMode::Impulse:
      pendingDw_ += t / mass_;
      break;
    case ForceMode::VelocityChange:
      pendingDw_ += t;
      break;
  }
  if (world_) world_->ForwardRequests(this);
}

void Rigidbody::AddForceAtPosition(const glm::vec3& f, const glm::vec3& point, ForceMode mode) {
  AddForce(f, mode);
  const glm::vec3 arm = point - worldCenterOfMass();
  AddTorque(glm::cross(arm, f), mode);
}

void Rigidbody::AddExplosionForce(float force, const glm::vec3& center, float radius, float upwardsModifier,
                                  ForceMode mode) {
  const glm::vec3 com = worldCenterOfMass();
  glm::vec3 from = center;
  from.y -= upwardsModifier;
  glm::vec3 d = com - from;
  // Range and fade use the real center, while the direction comes from the lowered one. With
  // radius 10, a body 4 away gets 0.6 of the force; a radius of zero or less means no limit and no
  // fade.
  const float dist = glm::length(com - center);
  if (radius > 0.0f && dist > radius) return;
  const float fade = radius > 0.0f ? 1.0f - dist / radius : 1.0f;
  const float len = glm::length(d);
  if (len < 1e-6f)
    d = glm::vec3(0, 1, 0);
  else
    d /= len;
  AddForce(d * force * fade, mode);
}

void Rigidbody::Teleport() {
  Wake();
  teleportPending_ = true;
  if (world_) world_->NoteTeleport(this);
}

void Rigidbody::Sleep() {
  sleepRequest_ = 1;
  if (world_) world_->ForwardRequests(this);
}

void Rigidbody::WakeUp() {
  Wake();
  sleepRequest_ = 2;
  if (world_) world_->ForwardRequests(this);
}

void Rigidbody::SetResting(bool resting) {
  if (resting_ == resting) return;
  resting_ = resting;
  if (world_) world_->NoteResting(this);
  if (!resting) WakeTied();
}

void Rigidbody::WakeTied() {
  // Clears the flags directly, because SetResting would start another walk of the ring from every
  // member it wakes.
  for (Rigidbody* o = restTie_; o != this; o = o->restTie_) {
    if (!o->resting_) continue;
    o->resting_ = false;
    if (o->world_) o->world_->NoteResting(o);
  }
}

void Rigidbody::SetRestsWhenAsleep(bool rests) {
  restsWhenAsleep_ = rests;
}

void Rigidbody::SetSleepDelay(float seconds) {
  if (seconds == sleepDelay_) return;
  sleepDelay_ = seconds;
  if (world_) world_->NoteSleepDelay(this);
}

void Rigidbody::SetSolverPasses(int passes) {
  passes = passes > 0 ? passes : 0;
  if (passes == solverPasses_) return;
  solverPasses_ = passes;
  if (world_) world_->NoteSolverPasses(this);
}

void Rigidbody::SetSleepSpeeds(float speed, float turnRate) {
  // Clamped before the comparison, so a negative speed on a body already at 0 counts as no change.
  speed = speed > 0.0f ? speed : 0.0f;
  turnRate = turnRate > 0.0f ? turnRate : 0.0f;
  if (speed == sleepSpeed_ && turnRate == sleepTurnRate_) return;
  sleepSpeed_ = speed;
  sleepTurnRate_ = turnRate;
  if (world_) world_->NoteSleepSpeeds(this);
}

// Moves only this body; its former partners stay tied to each other. With other in a ring A, B,
// tying C to A gives A, C, B.
void Rigidbody::TieRest(Rigidbody& other) {
  if (&other == this) return;
  for (Rigidbody* o = restTie_; o != this; o = o->restTie_)
    if (o == &other) return;  // tied already
  // Leave its own ring, then join other's right after other.
  if (restTie_ != this) {
    Rigidbody* prev = restTie_;
    while (prev->restTie_ != this) prev = prev->restTie_;
    prev->restTie_ = restTie_;
  }
  restTie_ = other.restTie_;
  other.restTie_ = this;
}

bool Rigidbody::IsSleeping() const {
  return world_ ? world_->IsSleeping(this) : false;
}

glm::vec3 Rigidbody::worldCenterOfMass() const {
  if (world_) return world_->CenterOfMass(this);
  return gameObject() ? gameObject()->transform().position() : glm::vec3(0.0f);
}

}  // namespace engine
