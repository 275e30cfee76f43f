// The hazards arrows summon, in the real game scene with the real templates and physics: a
// meteor from a skilled fire arrow in the ground (its shadow, fall, kill and one impact), ice
// spikes from a skilled ice arrow (who is hurt and flung, who walks in too late), the hell portal
// of a demonic arrow (the hold at 1 point, the death 2.7 s later, the stage cleared by it) and
// the dragon of a dragon arrow (its start, the catch, the flight away with the enemy).
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "game/env/DragonRefs.h"
#include "game/env/HellPortalRefs.h"
#include "game/env/IceSpikesRefs.h"
#include "game/env/MeteorRefs.h"
#include "game/env/SkySceneTest.h"
#include "game/level/LevelRefs.h"

namespace summonedhazards {

// Each test starts the real scene through StartLevel and nearly all then load an arrow, tap it at
// a computed screen point and tick frames until a spawn event or a deadline; one raises the spawn
// event by hand instead. Handlers note the game time of each spawn, explosion or death, and later
// checks measure from those times rather than from the tap, because the arrow's flight takes a
// while. StartLevel must come first, since it finds the features, stops the enemies and hooks up
// the shared death count and push records. InLevel then finds the summoned objects by looking
// under the level's object.
class SummonedHazardsTest : public SkySceneTest {
 protected:
  // Level 13 with every skill, the run started and the first camp's three enemies held still.
  void StartLevel() {
    // The inner pairs begin with strings, so JSON makes them object fields, while the bare numbers
    // become an array. Twelve completed levels put the game on the thirteenth.
    StartGame({{"completeLevelsCount", 12}, {"ActiveArrowSkills", {1, 2, 3, 4, 5, 6, 7}}});
    StartRun();
    // The enemies are stopped before any aim is taken: AimAt works from where the target is now
    // and allows no lead, so a walking enemy would have left the spot by the time the arrow came.
    enemies_->OnStopEnemies.Raise();
    ASSERT_EQ(Living().size(), 3u);
    enemies_->OnDeadEnemy.Subscribe([this] { ++deadSignals_; });
    enemies_->OnArrowKinematicReaction.Subscribe([this](EnemyRefs* e, RagdollPartRefs* p, glm::vec3 f, bool up) {
      pushes_.push_back({e, p, f, up});
    });
  }
  // The ground this far in front of an enemy, on the player's side.
  glm::vec3 GroundBefore(EnemyRefs* e, float metres) {
    glm::vec3 feet = e->transform().position();
    glm::vec3 toPlayer = player_->player->transform().position() - feet;
    // Dropping the height before normalizing makes metres a distance along the ground and keeps
    // the result at the height of the feet. The enemy must not stand exactly above or below the
    // player, as a zero vector has no direction.
    toPlayer.y = 0.0f;
    return feet + glm::normalize(toPlayer) * metres;
  }
  // Part gives null when a ragdoll lacks the wanted part, so this works only for enemies that have
  // a chest.
  glm::vec3 ChestOf(EnemyRefs* e) { return Part(e, RagdollPartType::Chest)->transform().position(); }
  template <class T>
  std::vector<T*> InLevel() {
    // The list is built afresh on each call and its pointers own nothing. Call again after
    // something may have been spawned or destroyed instead of keeping an old result.
    std::vector<T*> out;
    for (T* t : level_->level->gameObject()->GetComponentsInChildren<T>(true)) out.push_back(t);
    return out;
  }

  // One push signal, with its members in the order of the event's arguments; StartLevel fills it
  // by position, so reordering the members breaks that.
  struct Push {
    EnemyRefs* enemy;
    RagdollPartRefs* part;
    glm::vec3 force;
    bool afterWakeUp;
  };
  std::vector<Push> pushes_;
  int deadSignals_ = 0;
};

TEST_F(SummonedHazardsTest, AMeteorFallsFiftyEightMetresInTwoSecondsKillsAndBurstsOnce) {
  StartLevel();
  EnemyRefs* target = Living()[0];
  glm::vec3 spawnAt(0.0f);
  // Game time is not negative, so -1 stands for not yet spawned and the wait below can test for
  // zero or more.
  double spawnTime = -1.0;
  env_->OnMeteorSpawn.Subscribe([&](glm::vec3 p) {
    spawnAt = p;
    spawnTime = engine::Time::time;
  });
  // Keeping the times rather than a count lets the test check both when the first explosion came
  // and that no other followed.
  std::vector<double> explosions;
  env_->OnExplode.Subscribe([&] { explosions.push_back(engine::Time::time); });
  Load(EnumArrowType::Fire);
  Shoot(AimAt(GroundBefore(target, 1.0f)));
  ASSERT_TRUE(TickUntil([&] { return spawnTime >= 0.0; }, 2.0f)) << "the fire arrow did not reach the ground";
  EXPECT_EQ(Sounds().back(), "MeteorFalling");

  std::vector<MeteorRefs*> meteors = InLevel<MeteorRefs>();
  ASSERT_EQ(meteors.size(), 1u);
  MeteorRefs* meteor = meteors[0];
  // Where it appeared, 58 m up (it may have fallen one frame's worth, half a metre, by now).
  const glm::vec3 appeared = meteor->transform().position();
  EXPECT_LT(glm::distance(glm::vec2(appeared.x, appeared.z), glm::vec2(spawnAt.x, spawnAt.z)), 1e-3f);
  // At an even speed, 58 m in 2 s is 29 m/s, or about 0.48 m in a frame, which just fits the
  // tolerance of 0.5 m.
  EXPECT_NEAR(appeared.y, spawnAt.y + 58.0f, 0.5f);
  // The enemy stands right where it comes down.
  target->transform().SetPosition(GroundBefore(target, 0.0f) + (spawnAt - GroundBefore(target, 0.0f)) * 0.7f);
  engine::SpriteRenderer* shadow = meteor->Shadow.get();
  ASSERT_TRUE(shadow);
  EXPECT_EQ(shadow->gameObject()->parent(), level_->level->gameObject()) << "the shadow stays on the ground";
  EXPECT_NEAR(shadow->transform().position().y, 0.1f, 1e-4f);

  // The shadow is dark and four times its size at 1.35 s; the meteor is still in the air.
  ASSERT_TRUE(TickUntil([&] { return engine::Time::time - spawnTime >= 1.35 + 0.5 * kFrame; }, 2.0f));
  EXPECT_NEAR(shadow->color.a, 1.0f, 1e-3f);
  EXPECT_NEAR(shadow->transform().localScale().x, 4.0f, 1e-3f);
  EXPECT_GT(meteor->transform().position().y, spawnAt.y + 10.0f);
  EXPECT_TRUE(explosions.empty());

  ASSERT_TRUE(TickUntil([&] { return !explosions.empty(); }, 1.0f));
  EXPECT_NEAR(explosions[0] - spawnTime, 2.0, 1.5 * kFrame);
  EXPECT_NEAR(meteor->transform().position().y, spawnAt.y, 1e-3f);
  // The meteor is hidden and stops colliding but its object stays, because the impact effect and
  // the flying fragments still have to play out.
  EXPECT_FALSE(meteor->Collider->enabled());
  EXPECT_FALSE(meteor->MeshRenderer->enabled());
  EXPECT_FALSE(shadow->gameObject()->activeSelf());
  EXPECT_FALSE(meteor->AirGlowEffect->gameObject()->activeSelf());
  EXPECT_TRUE(meteor->MeteorFallEffect->isPlaying());
  Wait(0.3f);
  for (auto& part : meteor->MeteorParts) {
    EXPECT_TRUE(part->gameObject()->activeInHierarchy());
    EXPECT_GT(glm::length(part->velocity()), 1.0f) << "the fragments fly apart";
  }
  Wait(1.0f);
  EXPECT_EQ(explosions.size(), 1u) << "one impact, one explosion";
  // The enemy was moved 70 per cent of the way to the impact point, so from about 1 m off it stood
  // about 0.3 m from the centre.
  EXPECT_FALSE(target->isAlive()) << "the enemy under it was crushed";
  EXPECT_GE(deadSignals_, 1);
}

TEST_F(SummonedHazardsTest, AMeteorGoneBeforeItLandsNeverBursts) {
  StartLevel();
  int explosions = 0;
  env_->OnExplode.Subscribe([&] { ++explosions; });
  // As a skilled fire arrow in the ground raises it.
  env_->OnMeteorSpawn.Raise(GroundBefore(Living()[0], 2.0f));
  std::vector<MeteorRefs*> meteors = InLevel<MeteorRefs>();
  // No frame has run since the event was raised, so this also shows that the meteor is created
  // within the event itself.
  ASSERT_EQ(meteors.size(), 1u);
  // Destroyed 1 s into a 2 s fall, then watched for 1.5 s more: the 2.5 s in all run past the
  // moment when it would have landed.
  Wait(1.0f);
  scene_->Destroy(meteors[0]->gameObject());
  Wait(1.5f);
  EXPECT_EQ(explosions, 0);
  EXPECT_TRUE(InLevel<MeteorRefs>().empty());
}

struct SpikesRow {
  int health;     // of the enemy standing on the spot
  float upForce;  // the fling
  bool survives;
};

// Adds only the row parameter. StartLevel and the recorded pushes work as in the base, and the
// base's own tests are not repeated for each row.
class IceSpikesTest : public SummonedHazardsTest, public ::testing::WithParamInterface<SpikesRow> {};

TEST_P(IceSpikesTest, SpikesHurtAndFlingWhoStandsThereAndNoOneWhoComesLater) {
  const SpikesRow row = GetParam();
  StartLevel();
  std::vector<EnemyRefs*> living = Living();
  EnemyRefs* standing = living[0];
  EnemyRefs* late = living[2];
  standing->healthPoints = row.health;
  // Read before the shot, so damage at any later point, from the first burst or after the walk
  // into the spikes, would show.
  const int lateHealth = late->healthPoints;
  glm::vec3 at(0.0f);
  bool spawned = false;
  env_->OnIceSpikesSpawn.Subscribe([&](glm::vec3 p) {
    at = p;
    spawned = true;
  });
  Load(EnumArrowType::Ice);
  Shoot(AimAt(GroundBefore(standing, 1.0f)));
  ASSERT_TRUE(TickUntil([&] { return spawned; }, 2.0f)) << "the ice arrow did not reach the ground";
  ASSERT_EQ(InLevel<IceSpikesRefs>().size(), 1u);
  Wait(0.2f);
  EXPECT_EQ(standing->healthPoints, row.health - 1);
  EXPECT_EQ(standing->isAlive(), row.survives);
  ASSERT_EQ(pushes_.size(), 1u) << "only the enemy on the spot is flung";
  EXPECT_EQ(pushes_[0].enemy, standing);
  // The part is picked by its place in the list, so a new order of Parts in the template changes
  // what this expects.
  EXPECT_EQ(pushes_[0].part, standing->ragdoll->Parts[6].get());
  EXPECT_EQ(pushes_[0].force, glm::vec3(0.0f, row.upForce, 0.0f));
  EXPECT_TRUE(pushes_[0].afterWakeUp);
  EXPECT_FALSE(InLevel<IceSpikesRefs>()[0]->Collider->enabled()) << "the spikes hurt for two steps only";

  // An enemy that walks into the spikes afterwards is not hurt.
  late->transform().SetPosition(at);
  Wait(0.5f);
  EXPECT_EQ(late->healthPoints, lateHealth);
  // With the waits of 0.2 s and 0.5 s above, this reaches about 2.2 s after the spawn, past the
  // crack at 1.9 s.
  Wait(1.5f);
  std::vector<std::string> sounds = Sounds();
  // The search for the crack starts at the spawn sound, so the order is checked too and an earlier
  // crack would not count.
  auto spawnSound = std::find(sounds.begin(), sounds.end(), "IceSpikesSpawn");
  ASSERT_NE(spawnSound, sounds.end());
  EXPECT_NE(std::find(spawnSound, sounds.end(), "IceExplode"), sounds.end()) << "the spikes crack 1.9 s later";
}

// The spikes take one point: 4 becomes 3 and 2 becomes 1, both flung with 10, while 1 becomes 0
// and the dead body gets the weaker 2.5.
INSTANTIATE_TEST_SUITE_P(Health, IceSpikesTest,
                         ::testing::Values(SpikesRow{4, 10.0f, true}, SpikesRow{2, 10.0f, true},
                                           SpikesRow{1, 2.5f, false}));

TEST_F(SummonedHazardsTest, AHellPortalHoldsTheEnemyAtOnePointAndDragsItDownToDie) {
  StartLevel();
  EnemyRefs* victim = Living()[0];
  double hit = -1.0, death = -1.0;
  env_->OnHellPortalSpawn.Subscribe([&](EnemyRefs*) { hit = engine::Time::time; });
  enemies_->OnGetDamage.Subscribe([&](EnemyRefs* e, glm::vec3) {
    if (e == victim && !e->isAlive() && death < 0.0) death = engine::Time::time;
  });
  Load(EnumArrowType::Demonic);
  Shoot(AimAt(ChestOf(victim)));
  ASSERT_TRUE(TickUntil([&] { return hit >= 0.0; }, 2.0f)) << "the demonic arrow missed";
  const int health = victim->healthPoints;
  EXPECT_GT(health, 1) << "the demonic hit costs no health";
  // The two samples bracket the change at 0.3 s. A frame lasts about 0.017 s, so the first is
  // taken by about 0.297 s, still before it, and the second at 0.32 s or just after.
  ASSERT_TRUE(TickUntil([&] { return engine::Time::time - hit >= 0.28; }, 1.0f));
  EXPECT_EQ(victim->healthPoints, health);
  ASSERT_TRUE(TickUntil([&] { return engine::Time::time - hit >= 0.32; }, 1.0f));
  EXPECT_EQ(victim->healthPoints, 1) << "held at 1 point from 0.3 s";
  std::vector<HellPortalRefs*> portals = InLevel<HellPortalRefs>();
  ASSERT_EQ(portals.size(), 1u);
  HellPortalRefs* portal = portals[0];
  EXPECT_NEAR(portal->transform().position().y, 0.0f, 1e-4f);
  const glm::vec3 right = player_->player->transform().right();
  const glm::vec3 hips = victim->ragdoll->Parts[0]->transform().position();
  EXPECT_LT(glm::distance(glm::vec2(portal->transform().position().x, portal->transform().position().z),
                          glm::vec2(hips.x + 0.8f * right.x, hips.z + 0.8f * right.z)),
            1e-3f);

  ASSERT_TRUE(TickUntil([&] { return death >= 0.0; }, 4.0f));
  EXPECT_NEAR(death - hit, 2.7, 2.0 * kFrame);
  // Taken at the moment of death, since the hand keeps moving. It must still be above -3 here and
  // reach -3 within the next half second, which proves that death comes before the end of the
  // descent.
  const float handAtDeath = portal->HandTransform->position().y;
  EXPECT_GT(handAtDeath, -3.0f + 1e-3f) << "the hand is still sinking";
  EXPECT_LT(ChestOf(victim).y, 1.0f) << "the chest went down with the hand";
  Wait(0.5f);
  EXPECT_NEAR(portal->HandTransform->position().y, -3.0f, 1e-3f);
  EXPECT_LT(portal->PortalEffect->transform().localScale().x, 1e-3f) << "the portal has closed";
}

TEST_F(SummonedHazardsTest, DemonicArrowsClearAStageThroughTheirPortals) {
  StartLevel();
  int moves = 0;
  player_->OnMove.Subscribe([&] { ++moves; });
  // Copied before the first shot, because Living leaves out the dead and would shrink as the loop
  // goes on.
  std::vector<EnemyRefs*> stage = Living();
  EnemyRefs* caught = nullptr;
  env_->OnHellPortalSpawn.Subscribe([&](EnemyRefs* e) { caught = e; });
  for (EnemyRefs* e : stage) {
    // An arrow from the bow beside the eyes may pass a body at the side: shoot again then.
    caught = nullptr;
    for (int attempt = 0; attempt < 3 && caught != e; ++attempt) {
      Load(EnumArrowType::Demonic);
      Shoot(AimAt(ChestOf(e)));
      // The result is ignored on purpose: a miss only uses up one attempt, and the check after the
      // loop decides.
      TickUntil([&] { return caught == e; }, 1.0f);
    }
    ASSERT_EQ(caught, e) << "three demonic arrows missed an enemy standing still";
    // Each goes under before the next shot, so no body stands in the line of fire.
    ASSERT_TRUE(TickUntil([&] { return !e->isAlive(); }, 4.0f)) << "an enemy did not go through its portal";
    Wait(0.6f);
    EXPECT_FALSE(e->gameObject()->activeSelf()) << "nothing of it stays above the ground";
  }
  ASSERT_TRUE(TickUntil([&] { return moves > 0; }, 2.0f)) << "the stage was never cleared";
  for (EnemyRefs* e : stage) EXPECT_FALSE(e->isAlive());
  EXPECT_EQ(enemies_->stage, 1);
  // One portal for each of the three enemies, still in the level after the stage is cleared; a
  // repeated shot must not have opened an extra one.
  EXPECT_EQ(InLevel<HellPortalRefs>().size(), 3u);
}

TEST_F(SummonedHazardsTest, ADemonicArrowOnAnEnemyWithOnePointOpensNoPortal) {
  StartLevel();
  EnemyRefs* e = Living()[0];
  e->healthPoints = 1;
  int portals = 0;
  env_->OnHellPortalSpawn.Subscribe([&](EnemyRefs*) { ++portals; });
  Load(EnumArrowType::Demonic);
  Shoot(AimAt(ChestOf(e)));
  // Longer than the 2.7 s a portal takes to kill, so a late death would be seen as well.
  Wait(3.5f);
  // The event tells of the hit, not of an opened portal: it is raised once even though no portal
  // object appears.
  EXPECT_EQ(portals, 1) << "the arrow hit";
  EXPECT_TRUE(InLevel<HellPortalRefs>().empty());
  EXPECT_EQ(e->healthPoints, 1);
}

TEST_F(SummonedHazardsTest, ADragonSeizesTheEnemyAndCarriesItOff) {
  StartLevel();
  EnemyRefs* prey = Living()[0];
  const glm::vec3 start = ChestOf(prey);
  double summoned = -1.0, death = -1.0;
  glm::vec3 dragonStart(0.0f);
  env_->OnDragonSpawn.Subscribe([&](EnemyRefs*, RagdollPartRefs*) {
    summoned = engine::Time::time;
    // The start is read inside the handler because the dragon moves in later frames. If there is
    // not exactly one dragon, dragonStart stays at zero and the checks of its place fail.
    std::vector<DragonRefs*> d = InLevel<DragonRefs>();
    if (d.size() == 1) dragonStart = d[0]->transform().position();
  });
  enemies_->OnGetDamage.Subscribe([&](EnemyRefs* e, glm::vec3) {
    if (e == prey && !e->isAlive() && death < 0.0) death = engine::Time::time;
  });
  Load(EnumArrowType::Dragon);
  Shoot(AimAt(start));
  ASSERT_TRUE(TickUntil([&] { return summoned >= 0.0; }, 2.0f)) << "the dragon arrow missed";
  EXPECT_EQ(prey->healthPoints, 1);
  std::vector<DragonRefs*> dragons = InLevel<DragonRefs>();
  ASSERT_EQ(dragons.size(), 1u);
  DragonRefs* dragon = dragons[0];
  // Ten metres above the player, straight above or ten metres to one side.
  const engine::Transform& p = player_->player->transform();
  const glm::vec3 offset = dragonStart - p.position() - glm::vec3(0, 10, 0);
  // What is left after taking away the 10 m of height is split into a part along the player's
  // right and a rest. The rest must be near zero and the side near 0, 10 or -10.
  const float side = glm::dot(offset, p.right());
  EXPECT_LT(glm::length(offset - p.right() * side), 0.3f);
  EXPECT_TRUE(std::abs(side) < 0.3f || std::abs(std::abs(side) - 10.0f) < 0.3f) << side;
  ASSERT_TRUE(dragon->MeshRenderer && !dragon->DragonColors.empty());
  EXPECT_NE(std::find(dragon->DragonColors.begin(), dragon->DragonColors.end(), dragon->MeshRenderer->sharedMaterial()),
            dragon->DragonColors.end());

  RagdollPartRefs* chest = Part(prey, RagdollPartType::Chest);
  ASSERT_TRUE(TickUntil([&] { return engine::Time::time - summoned >= 0.8 + 0.5 * kFrame; }, 2.0f));
  EXPECT_TRUE(chest->Rigidbody->isKinematic()) << "caught at 0.8 s";
  ASSERT_TRUE(TickUntil([&] { return death >= 0.0; }, 2.0f));
  // Death follows the catch at 0.8 s by 0.3 s; two frames of slack cover events that fall on frame
  // boundaries.
  EXPECT_NEAR(death - summoned, 1.1, 2.0 * kFrame);
  Wait(4.0f);
  const glm::vec3 end = ChestOf(prey);
  EXPECT_GT(end.y, 10.0f) << "carried up";
  EXPECT_GT(glm::distance(end, start), 15.0f) << "and away";
  EXPECT_LT(glm::distance(end, dragon->CatchLeg->position()), 1.5f) << "in the dragon's claw";
}

TEST_F(SummonedHazardsTest, ADragonArrowLeavingOnePointSummonsNoDragon) {
  StartLevel();
  EnemyRefs* e = Living()[0];
  // The arrow's own hit costs one point, taking 2 to 1, and an enemy left with one point gets no
  // dragon.
  e->healthPoints = 2;
  Load(EnumArrowType::Dragon);
  Shoot(AimAt(ChestOf(e)));
  // Past both the catch at 0.8 s and the death at 1.1 s, so a dragon would have done its work by
  // now and the health would not be 1.
  Wait(2.0f);
  EXPECT_EQ(e->healthPoints, 1);
  EXPECT_TRUE(InLevel<DragonRefs>().empty());
}

}  // namespace summonedhazards
