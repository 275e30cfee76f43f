#pragma once
// A rigid body: kinematic (follows its transform every step; pushes dynamic bodies, ignores
// forces) or dynamic (gravity, forces and contacts move it; its pose is written back to the
// transform after every step). Either way its colliders report triggers and contacts.
//
// Switching isKinematic, useGravity or mass at run time takes effect before the next step or
// query. Velocities and forces may be set at any time, also in the same frame as a switch to
// dynamic: they are kept until the body is in the world and then applied.
//
// Units: mass kg, velocity m/s, angular velocity rad/s, force N, torque N m.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class PhysicsWorld;

enum class ForceMode {
  Force,          // continuous force for one step: dv = F dt / m
  Acceleration,   // continuous acceleration for one step: dv = a dt
  Impulse,        // instant: dv = J / m
  VelocityChange  // instant: dv
};

enum class CollisionDetectionMode {
  Discrete,
  Continuous  // swept against the world each step (fast movers such as arrows)
};

class Rigidbody : public Component {
  ENGINE_COMPONENT(Rigidbody)
 public:
  Rigidbody() = default;
  Rigidbody(const Rigidbody& other);
  ~Rigidbody() override;

  bool isKinematic() const { return isKinematic_; }
  void SetKinematic(bool kinematic);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool gravity);
  float mass() const { return mass_; }
  void SetMass(float kg);

  // Linear and angular damping per second (0 = none); drag d leaves exp(-d t) of the speed.
  float drag = 0.0f;
  float angularDrag = 0.05f;
  // Read when the body enters the world (also when it is rebuilt or switched between kinematic
  // and dynamic): set it before enabling the body, as templates do.
  CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
  // Freezes rotation about all axes (the body still moves).
  bool freezeRotation = false;

  glm::vec3 velocity() const;
  void SetVelocity(const glm::vec3& v);
  glm::vec3 angularVelocity() const;
  void SetAngularVelocity(const glm::vec3& w);

  // The next move of this body is a jump, not a motion: the step places it without sweeping the
  // way between the old and the new pose, so nothing on that way reports an enter, and a
  // kinematic body arrives standing (no velocity from the jump for its joints and contacts).
  void Teleport();
  bool teleportPending() const { return teleportPending_; }  // until the next step

  // Kinematic bodies ignore every force and velocity change.
  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode = ForceMode::Force);
  // A push away from center that fades linearly to zero at radius, as an impulse-like change
  // of the given mode; upwardsModifier lifts the apparent centre below the body.
  void AddExplosionForce(float force, const glm::vec3& center, float radius, float upwardsModifier = 0.0f,
                         ForceMode mode = ForceMode::Force);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  // Resting: nothing will move this body until it is woken, so the world leaves it out of its
  // per-step work. Its transform is not read, its broadphase entry stays where it stands (rays,
  // sweeps, overlaps and moving bodies still find it and report their contacts) and Bullet holds
  // it asleep. A kinematic body starts to rest once it has stood still for two steps, a dynamic
  // one once Bullet has put it to sleep; until then the request waits. Any mode switch (also
  // one to the mode it has), force, velocity, teleport, WakeUp or SetResting(false) wakes it,
  // and so does Bullet waking a dynamic body by a contact. A transform moved while its body
  // rests is seen when the body wakes: wake it before moving it.
  void SetResting(bool resting);
  bool isResting() const { return resting_; }

  // Settling bodies rest by themselves: while dynamic, this body starts to rest once Bullet has
  // put it to sleep and nothing moved its transform in that step, and it wakes as any resting
  // body (also by Bullet waking it through a contact or a joint). It may rest and wake any number
  // of times; a kinematic body never rests by this.
  void SetRestsWhenAsleep(bool rests);
  bool restsWhenAsleep() const { return restsWhenAsleep_; }
  // Ties this body's rest to other's (and to every body tied to it): waking any of them wakes
  // them all, so a game that moves one part of a body (and with it the parts under it) finds
  // all of them taking part again. Untied when destroyed.
  void TieRest(Rigidbody& other);

  // How long (seconds) this dynamic body must stay under the world's sleep speeds before Bullet
  // may put it to sleep (its island sleeps once every body in it may); 0: the world's delay.
  // Only a delay shorter than the world's has an effect, and only once this body or one tied to
  // it has moved faster than 1 m/s since it turned dynamic: a body that starts still and only
  // begins to topple (one let go while standing) keeps the world's delay until it has fallen.
  void SetSleepDelay(float seconds);
  float sleepDelay() const { return sleepDelay_; }

  // How many passes the solver gives the joints and contacts of this dynamic body (0: the
  // world's). An island is solved with the most passes any of its dynamic bodies asks for (the
  // world's for one that asks for none), so a body with fewer gets them only while every body
  // it touches or is jointed to asks for them too.
  void SetSolverPasses(int passes);
  int solverPasses() const { return solverPasses_; }

  // The speeds (m/s, rad/s) under which this dynamic body counts as still for its sleep delay
  // (0: the world's, 0.3 m/s and 1.5 rad/s).
  void SetSleepSpeeds(float speed, float turnRate);
  float sleepSpeed() const { return sleepSpeed_; }
  float sleepTurnRate() const { return sleepTurnRate_; }

  // World-space centre of the body as simulated.
  glm::vec3 worldCenterOfMass() const;
  bool inWorld() const { return world_ != nullptr; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  void Touch();  // a mode field changed
  void Wake() {
    if (resting_) SetResting(false);
  }

  bool isKinematic_ = false;
  bool useGravity_ = true;
  float mass_ = 1.0f;

  // Requests kept until the body is built, or forwarded at once when it is.
  glm::vec3 velocity_{0.0f};
  glm::vec3 angularVelocity_{0.0f};
  glm::vec3 pendingForce_{0.0f};   // N, for the next step
  glm::vec3 pendingTorque_{0.0f};  // N m, for the next step
  glm::vec3 pendingDv_{0.0f};
  glm::vec3 pendingDw_{0.0f};
  bool velocitySet_ = false;
  bool angularVelocitySet_ = false;
  int sleepRequest_ = 0;  // 1 sleep, 2 wake
  bool teleportPending_ = false;
  bool resting_ = false;
  bool restsWhenAsleep_ = false;
  float sleepDelay_ = 0.0f;
  int solverPasses_ = 0;
  float sleepSpeed_ = 0.0f;
  float sleepTurnRate_ = 0.0f;
  Rigidbody* restTie_ = this;  // the next body of its ring of tied bodies (itself: none)
  void WakeTied();             // wakes the other bodies of its ring

  PhysicsWorld* world_ = nullptr;
  void* body_ = nullptr;  // the world's body record
};

}  // namespace engine
