/*
 * Steps scenes and components by hand and checks what they expose afterwards: particle counts,
 * playing state, velocities and bolt points. Time moves only through Tick or Simulate with fixed
 * steps, so the counts can be worked out from rate, bursts and lifetime. Randomness comes from a
 * global seed, which the determinism test sets before it builds its scene. The remaining tests
 * leave the seed alone and assert only what holds for any random sequence.
 */
#include "engine/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/LightningBolt.h"

namespace {
using engine::ParticlePreset;
using engine::ParticleSystem;

std::vector<float> RunFire(uint64_t seed) {
  // Seeded before the scene exists, so creation and all 90 ticks draw from the same starting
  // point.
  engine::Random::Seed(seed);
  engine::Scene scene;
  auto* obj = scene.CreateObject("Fire");
  obj->transform().SetPosition({1, 2, 3});
  obj->AddComponent<ParticleSystem>(ParticleSystem::Preset(ParticlePreset::Fire));
  for (int i = 0; i < 90; ++i) scene.Tick(1.0f / 60.0f);
  std::vector<float> out;
  for (const auto& p : obj->GetComponent<ParticleSystem>()->particles()) {
    out.insert(out.end(), {p.position.x, p.position.y, p.position.z, p.size, p.age});
  }
  return out;
}

TEST(ParticleSystemTest, SimulationIsDeterministicUnderTheSeed) {
  const auto a = RunFire(42), b = RunFire(42), c = RunFire(43);
  // Two empty vectors would compare equal, so without this the next check could pass with nothing
  // simulated.
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST(ParticleSystemTest, EmissionBurstsAndLifetime) {
  engine::Scene scene;
  auto* obj = scene.CreateObject("Fx");
  engine::ParticleSettings s;
  s.playOnAwake = false;
  s.duration = 1.0f;
  s.emissionRate = 20.0f;
  // Time and count of each burst. With 20 per second the totals are 5 + 5 = 10 at 0.25 s, 10 + 7 +
  // 5 = 22 at 0.5 s and 22 + 10 = 32 at 1 s.
  s.bursts = {{0.0f, 5}, {0.5f, 7}};
  s.startLifetime = {2.0f, 2.0f};
  s.gravity = 1.0f;
  s.startSpeed = {0.0f, 0.0f};
  s.maxParticles = 1000;
  auto* ps = obj->AddComponent<ParticleSystem>(s);
  EXPECT_FALSE(ps->isPlaying());
  ps->Play();
  ps->Simulate(0.25f);  // first burst and 5 by rate
  EXPECT_EQ(ps->particleCount(), 10);
  ps->Simulate(0.25f);  // second burst and 5 more
  EXPECT_EQ(ps->particleCount(), 22);
  ps->Simulate(0.5f);
  EXPECT_EQ(ps->particleCount(), 32);
  EXPECT_FALSE(ps->isEmitting());  // one cycle only
  EXPECT_TRUE(ps->isPlaying());    // while particles live
  for (const auto& p : ps->particles()) {
    // A particle born at the very end of the step has age 0 and may not have been pulled yet.
    if (p.age > 0.0f) {
      EXPECT_LT(p.velocity.y, 0.0f);  // gravity pulls them down
    }
  }
  // The youngest were born by 1.0 s and live 2 s, so at 3.1 s none is left.
  ps->Simulate(2.1f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());

  // The same second would emit 32 without the cap.
  s.maxParticles = 8;
  ps->settings = s;
  ps->Play();
  ps->Simulate(1.0f);
  EXPECT_EQ(ps->particleCount(), 8);
}

TEST(ParticleSystemTest, ChildrenPlayStopAndClearWithTheirParent) {
  engine::Scene scene;
  auto* root = scene.CreateObject("Explosion");
  auto* child = root->AddChild("Sparks");
  auto s = ParticleSystem::Preset(ParticlePreset::Sparks);
  s.playOnAwake = false;
  // Looping keeps emission from ending by itself, so only Stop can explain the child going quiet.
  s.loop = true;
  s.emissionRate = 50.0f;
  auto* parent = root->AddComponent<ParticleSystem>(s);
  auto* sparks = child->AddComponent<ParticleSystem>(s);
  parent->Play();
  EXPECT_TRUE(sparks->isEmitting());
  scene.Tick(0.1f);
  EXPECT_GT(sparks->particleCount(), 0);
  parent->Stop();
  EXPECT_FALSE(sparks->isEmitting());
  EXPECT_GT(sparks->particleCount(), 0);  // live particles finish
  parent->Clear();
  EXPECT_EQ(sparks->particleCount(), 0);
  // Only the one system when asked.
  parent->Play(false);
  // The child was stopped above, so a Play that reached it would show here.
  EXPECT_FALSE(sparks->isEmitting());
  // Deactivating the object stops and clears; activating plays again when playOnAwake.
  sparks->settings.playOnAwake = true;
  child->SetActive(false);
  child->SetActive(true);
  EXPECT_TRUE(sparks->isEmitting());
}

TEST(LightningBoltTest, TriggerShowsAJaggedBoltBetweenItsEndsForItsDuration) {
  engine::Scene scene;
  auto* a = scene.CreateObject("Arrow");
  auto* b = scene.CreateObject("Enemy");
  a->transform().SetPosition({0, 10, 0});
  b->transform().SetPosition({4, 0, 2});
  auto* bolt = scene.CreateObject("Lightning")->AddComponent<engine::LightningBolt>();
  bolt->source = a;
  bolt->destination = b;
  EXPECT_FALSE(bolt->isVisible());
  bolt->Trigger();
  ASSERT_TRUE(bolt->isVisible());
  const auto& pts = bolt->points();
  ASSERT_EQ(pts.size(), static_cast<size_t>(bolt->segments + 1));
  EXPECT_EQ(pts.front(), glm::vec3(0, 10, 0));
  EXPECT_EQ(pts.back(), glm::vec3(4, 0, 2));
  bool jagged = false;
  // The two ends are left out because they must match the objects exactly.
  for (size_t i = 1; i + 1 < pts.size(); ++i) {
    const glm::vec3 straight = glm::mix(pts.front(), pts.back(), static_cast<float>(i) / bolt->segments);
    jagged = jagged || glm::distance(straight, pts[i]) > 0.05f;
  }
  EXPECT_TRUE(jagged);
  for (int i = 0; i < 20; ++i) scene.Tick(1.0f / 60.0f);
  EXPECT_FALSE(bolt->isVisible());
}

}  // namespace
