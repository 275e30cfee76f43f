/*
 * Runs particle effects on the CPU and supplies ready-made settings for common ones. Play resets
 * the clock, the burst index and the fractional emission count; each Update then goes through
 * Simulate to SimulateSelf, which steps the live particles first and, while emitting, passes
 * bursts and the steady rate to Emit. EmitOne draws from the system's own generator, seeded in
 * Play, so adding or reordering draws changes the effect that a fixed seed gives.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/RenderList.h"

namespace engine {

// A copy starts idle, with the room for its particles made already: copies are made as a level is
// built, and their first play in a fight (a blast, a tornado's fire) then makes no trip to the heap.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Component(other), settings(other.settings), randomSeed(other.randomSeed) {
  // A negative maxParticles is raised to 0 first, since the cast to size_t would turn it into a
  // huge request.
  particles_.reserve(static_cast<size_t>(std::max(settings.maxParticles, 0)));
}

ParticleSystem::~ParticleSystem() {
  RenderList<ParticleSystem>::Remove(this);
}

void ParticleSystem::OnEnable() {
  RenderList<ParticleSystem>::Add(this);
  // Starts this system alone: a child system with playOnAwake starts itself when it is enabled.
  if (settings.playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
  RenderList<ParticleSystem>::Remove(this);
  emitting_ = false;
  // Clearing a vector keeps its capacity, so the next play begins without old particles but with
  // the room still there.
  particles_.clear();
}

template <class Fn>
void ParticleSystem::ForTree(bool withChildren, Fn fn) {
  fn(*this);
  if (!withChildren || !gameObject()) return;
  gameObject()->ForEachComponentInChildren<ParticleSystem>(true, [this, &fn](ParticleSystem& p) {
    // This system was handled before the walk, so it is skipped here and fn runs on it once.
    if (&p != this) fn(p);
  });
}

void ParticleSystem::Play(bool withChildren) {
  ForTree(withChildren, [](ParticleSystem& p) {
    // A non-zero randomSeed restarts the same sequence at each Play. Particles still alive from an
    // earlier play are kept, as only the clock and emission state are reset.
    p.rng_.Seed(p.randomSeed != 0 ? p.randomSeed : Random::Next());
    p.particles_.reserve(static_cast<size_t>(std::max(p.settings.maxParticles, 0)));
    p.time_ = 0.0f;
    p.emitAccumulator_ = 0.0f;
    p.nextBurst_ = 0;
    p.emitting_ = true;
  });
}

void ParticleSystem::ReserveRoom(bool withChildren) {
  ForTree(withChildren,
          [](ParticleSystem& p) { p.particles_.reserve(static_cast<size_t>(std::max(p.settings.maxParticles, 0))); });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
  ForTree(withChildren, [clear](ParticleSystem& p) {
    p.emitting_ = false;
    if (clear) p.particles_.clear();
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForTree(withChildren, [](ParticleSystem& p) { p.particles_.clear(); });
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
  const ParticleSettings& s = settings;
  // At the limit the request is dropped, not queued: with 95 of 100 alive, Emit(10) adds 5.
  if (static_cast<int>(particles_.size()) >= s.maxParticles) return;
  // All the room at once, not by doubling during play: a steady frame allocates nothing.
  if (particles_.capacity() < static_cast<size_t>(s.maxParticles))
    particles_.reserve(static_cast<size_t>(s.maxParticles));
  const float pi = glm::pi<float>();
  glm::vec3 pos(0.0f), dir(0.0f, 1.0f, 0.0f);
  switch (s.shape) {
    case ParticleShape::Point: {
      // An even height z and an even angle t spread directions evenly over the sphere. The height
      // goes into y; for z = 0.6 the ring radius r is 0.8.
      const float z = rng_.Range(-1.0f, 1.0f), t = rng_.Range(0.0f, 2 * pi), r = std::sqrt(1 - z * z);
      dir = glm::vec3(r * std::cos(t), z, r * std::sin(t));
      break;
    }
    case ParticleShape::Sphere:
    case ParticleShape::Hemisphere: {
      const float z = rng_.Range(s.shape == ParticleShape::Hemisphere ? 0.0f : -1.0f, 1.0f);
      const float t = rng_.Range(0.0f, 2 * pi), r = std::sqrt(std::max(0.0f, 1 - z * z));
      dir = glm::vec3(r * std::cos(t), z, r * std::sin(t));
      // The cube root spreads positions evenly through the volume instead of crowding the centre:
      // a draw of 0.125 lands at half the radius.
      pos = dir * s.radius * std::cbrt(rng_.Value());
      break;
    }
    case ParticleShape::Cone: {
      // The same u sets both tilt and offset, so particles at the rim lean out the most and those
      // at the centre go straight up. With angle 25, a draw of 0.25 gives u = 0.5: 12.5 degrees of
      // tilt at half the radius.
      const float t = rng_.Range(0.0f, 2 * pi), u = std::sqrt(rng_.Value());
      const float a = glm::radians(s.angle) * u;
      dir = glm::vec3(std::sin(a) * std::cos(t), std::cos(a), std::sin(a) * std::sin(t));
      pos = glm::vec3(std::cos(t), 0.0f, std::sin(t)) * s.radius * u;
      break;
    }
    case ParticleShape::Box:
      pos = glm::vec3(rng_.Range(-0.5f, 0.5f), rng_.Range(-0.5f, 0.5f), rng_.Range(-0.5f, 0.5f)) * s.boxSize;
      dir = glm::vec3(0.0f, 1.0f, 0.0f);
      break;
    case ParticleShape::Circle: {
      const float t = rng_.Range(0.0f, 2 * pi);
      dir = glm::vec3(std::cos(t), 0.0f, std::sin(t));
      // The square root spreads positions evenly over the disc's area; a draw of 0.25 lands at
      // half the radius.
      pos = dir * s.radius * std::sqrt(rng_.Value());
      break;
    }
  }
  Particle p;
  // The lower bound keeps lifetime above zero, because the renderer divides age by it.
  p.lifetime = std::max(rng_.Range(s.startLifetime.x, s.startLifetime.y), 0.01f);
  p.size = rng_.Range(s.startSize.x, s.startSize.y);
  p.color = glm::mix(s.startColorA, s.startColorB, rng_.Value());
  const float speed = rng_.Range(s.startSpeed.x, s.startSpeed.y);
  // World-space particles take the object's pose once, here, and then move independently of it.
  // Scale affects the starting offset but not the speed. Otherwise the values stay local and
  // WorldPosition applies the pose when drawing.
  if (s.worldSpace && gameObject()) {
    const Transform& t = transform();
    p.position = t.position() + t.rotation() * (pos * t.lossyScale());
    p.velocity = t.rotation() * dir * speed;
  } else {
    p.position = pos;
    p.velocity = dir * speed;
  }
  particles_.push_back(p);
}

void ParticleSystem::Update() {
  Simulate(settings.unscaledTime ? Time::unscaledDeltaTime : Time::deltaTime);
}

void ParticleSystem::Simulate(float dt) {
  SimulateSelf(dt);
}

void ParticleSystem::SimulateSelf(float dt) {
  // A zero step, as when time is paused, changes nothing and fires no bursts.
  if (dt <= 0.0f) return;
  if (particles_.empty() && !emitting_) return;  // played out: nothing to age, nothing to emit
  const ParticleSettings& s = settings;
  // Age and move the live particles; dead ones are removed by swapping in the last.
  const glm::vec3 g(0.0f, -9.81f * s.gravity, 0.0f);
  // The exponential is recomputed only when drag or step length changes. dragDt_ starts at -1,
  // which no dt reaching this line can equal, so the first step computes it. Drag 3 over 0.02 s
  // gives exp(-0.06), about 0.94.
  if (s.drag != dragFor_ || dt != dragDt_) {
    dragFor_ = s.drag;
    dragDt_ = dt;
    dragFactor_ = s.drag > 0.0f ? std::exp(-s.drag * dt) : 1.0f;
  }
  const float dragFactor = dragFactor_;
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The index stays put after the swap, so the particle moved in from the end gets its own
      // step next. Particle order is therefore not kept.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    // Velocity is updated before position, so the move already includes this step's gravity and
    // drag.
    p.velocity = (p.velocity + g * dt) * dragFactor;
    p.position += p.velocity * dt;
    ++i;
  }
  // Emission comes after the ageing loop, so new particles begin at age 0 and first move in the
  // next step.
  if (!emitting_) return;
  const float before = time_;
  time_ += dt;
  const float active = time_ - s.startDelay;
  if (active <= 0.0f) return;
  // Bursts whose time has come, then the steady rate.
  while (nextBurst_ < s.bursts.size() && s.bursts[nextBurst_].time <= active) Emit(s.bursts[nextBurst_++].count);
  // Only the part of the step after the start delay emits. With a delay of 0.5, before = 0.45 and
  // dt = 0.1, active is 0.05 and so is emitDt.
  const float emitDt = std::min(dt, active - std::max(before - s.startDelay, 0.0f));
  emitAccumulator_ += s.emissionRate * emitDt;
  // Whole particles are emitted and the fraction is carried over: at 25 per second and 0.02 s
  // steps, each step adds 0.5, giving one particle every second step.
  const int n = static_cast<int>(emitAccumulator_);
  emitAccumulator_ -= static_cast<float>(n);
  Emit(n);
  if (active >= s.duration) {
    if (s.loop) {
      // Subtracting the duration keeps the overshoot and does not repeat the start delay: with
      // delay 0.5 and duration 1, a time of 1.52 becomes 0.52. Resetting nextBurst_ arms the
      // bursts for the new cycle.
      time_ -= s.duration;
      nextBurst_ = 0;
    } else {
      emitting_ = false;
    }
  }
}

glm::vec3 ParticleSystem::WorldPosition(const Particle& p) const {
  // Local particles follow the object because its current pose is applied at each call.
  if (settings.worldSpace || !gameObject()) return p.position;
  const Transform& t = transform();
  return t.position() + t.rotation() * p.position;
}

ParticleSettings ParticleSystem::Preset(ParticlePreset preset, glm::vec4 color) {
  ParticleSettings s;
  s.startColorA = color;
  s.startColorB = color;
  switch (preset) {
    // One-shot presets set the rate to 0 and put one burst at time 0, so all their particles
    // appear in the first step that emits.
    case ParticlePreset::Burst:
      s.duration = 0.1f;
      s.emissionRate = 0.0f;
      s.bursts = {{0.0f, 20}};
      s.shape = ParticleShape::Sphere;
      s.startSpeed = {2.0f, 4.0f};
      s.startLifetime = {0.3f, 0.6f};
      s.startSize = {0.12f, 0.25f};
      s.endSize = 0.2f;
      s.drag = 3.0f;
      break;
    // The particles barely move and stay in world space by default, so a moving object leaves them
    // behind. At most about 40 * 0.4 = 16 are alive, well under the default limit of 100.
    case ParticlePreset::Trail:
      s.loop = true;
      s.emissionRate = 40.0f;
      s.shape = ParticleShape::Point;
      s.startSpeed = {0.0f, 0.2f};
      s.startLifetime = {0.25f, 0.4f};
      s.startSize = {0.08f, 0.12f};
      s.endSize = 0.3f;
      break;
    case ParticlePreset::Fire:
      s.loop = true;
      s.emissionRate = 25.0f;
      s.shape = ParticleShape::Cone;
      s.angle = 12.0f;
      s.radius = 0.2f;
      s.startSpeed = {0.8f, 1.6f};
      s.startLifetime = {0.4f, 0.8f};
      s.startSize = {0.25f, 0.4f};
      s.endSize = 0.3f;
      s.gravity = -0.1f;
      // White, the default argument, selects the preset's own pair of colours; any other colour is
      // used for both ends of the range.
      if (color == glm::vec4(1.0f)) {
        s.startColorA = {1.0f, 0.85f, 0.3f, 1.0f};
        s.startColorB = {1.0f, 0.45f, 0.1f, 1.0f};
      }
      s.endColor = {0.8f, 0.2f, 0.1f, 0.0f};
      s.blend = ParticleBlend::Additive;
      break;
    case ParticlePreset::Frost:
      s.loop = true;
      s.emissionRate = 15.0f;
      s.shape = ParticleShape::Sphere;
      s.radius = 0.4f;
      s.startSpeed = {0.1f, 0.4f};
      s.startLifetime = {0.6f, 1.2f};
      s.startSize = {0.08f, 0.16f};
      s.gravity = 0.05f;
      if (color == glm::vec4(1.0f)) {
        s.startColorA = {0.85f, 0.95f, 1.0f, 1.0f};
        s.startColorB = {0.55f, 0.8f, 1.0f, 1.0f};
      }
      break;
    case ParticlePreset::Sparks:
      s.duration = 0.1f;
      s.emissionRate = 0.0f;
      s.bursts = {{0.0f, 16}};
      s.shape = ParticleShape::Hemisphere;
      s.startSpeed = {3.0f, 6.0f};
      s.startLifetime = {0.2f, 0.45f};
      s.startSize = {0.04f, 0.07f};
      s.gravity = 1.0f;
      // Each metre per second across the view adds 0.06 m to the quad's half-length, so a spark at
      // 5 m/s gains 0.3 m.
      s.stretch = 0.06f;
      s.blend = ParticleBlend::Additive;
      if (color == glm::vec4(1.0f)) {
        s.startColorA = {1.0f, 0.95f, 0.6f, 1.0f};
        s.startColorB = {1.0f, 0.7f, 0.3f, 1.0f};
      }
      break;
    case ParticlePreset::Explosion:
      s.duration = 0.2f;
      s.emissionRate = 0.0f;
      s.bursts = {{0.0f, 40}};
      // The limit leaves room for the whole burst of 40; a limit below the burst count would cut
      // it short.
      s.maxParticles = 60;
      s.shape = ParticleShape::Sphere;
      s.radius = 0.5f;
      s.startSpeed = {3.0f, 7.0f};
      s.startLifetime = {0.4f, 0.9f};
      s.startSize = {0.5f, 1.0f};
      s.endSize = 1.8f;
      s.drag = 2.5f;
      // Negative gravity pushes upwards, here at 0.981 m/s^2.
      s.gravity = -0.1f;
      if (color == glm::vec4(1.0f)) {
        s.startColorA = {1.0f, 0.9f, 0.4f, 1.0f};
        s.startColorB = {1.0f, 0.4f, 0.1f, 1.0f};
      }
      s.endColor = {0.3f, 0.25f, 0.25f, 0.0f};
      break;
    case ParticlePreset::Splash:
      s.duration = 0.1f;
      s.emissionRate = 0.0f;
      s.bursts = {{0.0f, 24}};
      s.shape = ParticleShape::Cone;
      s.angle = 30.0f;
      s.radius = 0.2f;
      s.startSpeed = {2.5f, 4.5f};
      s.startLifetime = {0.4f, 0.7f};
      s.startSize = {0.08f, 0.16f};
      s.gravity = 1.2f;
      if (color == glm::vec4(1.0f)) {
        s.startColorA = {0.85f, 0.95f, 1.0f, 0.9f};
        s.startColorB = {0.5f, 0.75f, 1.0f, 0.9f};
      }
      break;
    case ParticlePreset::Smoke:
      s.loop = true;
      s.emissionRate = 8.0f;
      s.shape = ParticleShape::Cone;
      s.angle = 15.0f;
      s.startSpeed = {0.4f, 0.8f};
      s.startLifetime = {1.2f, 2.0f};
      s.startSize = {0.3f, 0.5f};
      s.endSize = 2.5f;
      if (color == glm::vec4(1.0f)) {
        s.startColorA = {0.6f, 0.6f, 0.62f, 0.6f};
        s.startColorB = {0.45f, 0.45f, 0.48f, 0.6f};
      }
      break;
    case ParticlePreset::Magic:
      s.loop = true;
      s.emissionRate = 20.0f;
      s.shape = ParticleShape::Sphere;
      s.radius = 0.3f;
      s.startSpeed = {0.2f, 0.6f};
      s.startLifetime = {0.5f, 1.0f};
      s.startSize = {0.06f, 0.14f};
      s.gravity = -0.05f;
      s.blend = ParticleBlend::Additive;
      if (color == glm::vec4(1.0f)) {
        s.startColorA = {0.8f, 0.5f, 1.0f, 1.0f};
        s.startColorB = {0.4f, 0.7f, 1.0f, 1.0f};
      }
      break;
    case ParticlePreset::Electric:
      s.loop = true;
      s.emissionRate = 30.0f;
      s.shape = ParticleShape::Sphere;
      s.radius = 0.5f;
      s.startSpeed = {0.5f, 2.0f};
      // Lives this short keep few particles at once, about 30 * 0.2 = 6 at most, which reads as
      // flicker.
      s.startLifetime = {0.08f, 0.2f};
      s.startSize = {0.05f, 0.1f};
      s.stretch = 0.05f;
      s.blend = ParticleBlend::Additive;
      if (color == glm::vec4(1.0f)) {
        s.startColorA = {0.7f, 0.9f, 1.0f, 1.0f};
        s.startColorB = {0.95f, 0.95f, 0.5f, 1.0f};
      }
      break;
  }
  return s;
}

}  // namespace engine
