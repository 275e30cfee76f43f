#pragma once
// CPU particle effects. Simulation runs in Update on scaled time (or unscaled when asked),
// headless too, so effects are deterministic under engine::Random's seed. The renderer draws
// the particles as camera-facing soft quads in one batch.
//
// Play/Stop/Clear act on child systems too (an effect object is one root system with child
// systems for its layers). A system with playOnAwake plays whenever its object is activated.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/render/FxRandom.h"

namespace engine {

enum class ParticleShape : uint8_t { Point, Sphere, Hemisphere, Cone, Box, Circle };
enum class ParticleBlend : uint8_t { Alpha, Additive };
enum class ParticlePreset : uint8_t { Burst, Trail, Fire, Frost, Sparks, Explosion, Splash, Smoke, Magic, Electric };

struct ParticleBurst {
  float time = 0.0f;  // seconds after Play
  int count = 10;
};

struct ParticleSettings {
  float duration = 1.0f;  // seconds of emission per cycle
  bool loop = false;
  bool playOnAwake = true;
  bool unscaledTime = false;
  float startDelay = 0.0f;              // seconds
  glm::vec2 startLifetime{0.6f, 1.0f};  // seconds, min..max
  glm::vec2 startSpeed{1.0f, 2.0f};     // metres per second
  glm::vec2 startSize{0.2f, 0.3f};      // metres
  glm::vec4 startColorA{1.0f};
  glm::vec4 startColorB{1.0f};                 // each particle picks a colour between A and B
  glm::vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};  // multiplier at the end of life (alpha fades)
  float endSize = 1.0f;                        // size multiplier at the end of life
  float gravity = 0.0f;                        // multiples of 9.81 m/s^2 downward (negative rises)
  float drag = 0.0f;                           // 1/s
  float emissionRate = 10.0f;                  // particles per second while emitting
  std::vector<ParticleBurst> bursts;
  int maxParticles = 100;
  ParticleShape shape = ParticleShape::Cone;
  float radius = 0.1f;  // metres (sphere, cone base, circle)
  float angle = 25.0f;  // cone half-angle, degrees
  glm::vec3 boxSize{1.0f};
  bool worldSpace = true;  // particles stay where they were emitted
  ParticleBlend blend = ParticleBlend::Alpha;
  float stretch = 0.0f;  // > 0: quads stretch along velocity (sparks, streaks)
};

struct Particle {
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};
  glm::vec4 color{1.0f};
  float size = 0.1f;
  float age = 0.0f;
  float lifetime = 1.0f;
};

class ParticleSystem : public Component {
  ENGINE_COMPONENT(ParticleSystem)

 public:
  ParticleSystem() = default;
  explicit ParticleSystem(const ParticleSettings& s) : settings(s) {}
  ParticleSystem(const ParticleSystem& other);
  ~ParticleSystem() override;

  ParticleSettings settings;
  uint64_t randomSeed = 0;  // 0: a fresh seed from engine::Random at every Play

  static ParticleSettings Preset(ParticlePreset preset, glm::vec4 color = glm::vec4(1.0f));

  void Play(bool withChildren = true);
  void Stop(bool withChildren = true, bool clear = false);  // stops emitting; live particles finish
  // Makes the room Play would make for its particles now (a copy kept for later plays it then
  // without a trip to the heap).
  void ReserveRoom(bool withChildren = true);
  void Clear(bool withChildren = true);
  void Emit(int count);
  bool isPlaying() const { return emitting_ || !particles_.empty(); }
  bool isEmitting() const { return emitting_; }
  bool isStopped() const { return !isPlaying(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  float time() const { return time_; }  // seconds since Play

  // Advances by dt seconds (Update does this each frame).
  void Simulate(float dt);
  // Where particles are drawn: world space, or relative to the object when !worldSpace.
  glm::vec3 WorldPosition(const Particle& p) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void EmitOne();
  void SimulateSelf(float dt);
  template <class Fn>
  void ForTree(bool withChildren, Fn fn);

  std::vector<Particle> particles_;
  FxRandom rng_;
  float time_ = 0.0f;
  float emitAccumulator_ = 0.0f;
  size_t nextBurst_ = 0;
  bool emitting_ = false;
  // The drag over the last step's time, kept: the steps of a frame are all alike.
  float dragFor_ = -1.0f, dragDt_ = -1.0f, dragFactor_ = 1.0f;
};

}  // namespace engine
