// The bounds pass gives the broadphase its moved boxes its own way; two broadphases fed the same
// boxes, one through Bullet's setAabb and one through BroadphaseBox, must stay the same in every
// step: the same pairs in the same order, the same leaf volumes, stages and counters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "engine/physics/BroadphaseBox.h"
#include "tests/engine/physics/BulletRig.h"

using namespace engine;

namespace {

bool SameBits(const btVector3& a, const btVector3& b) {
  return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(btScalar)) == 0;
}

struct Side {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  std::vector<btDbvtProxy*> proxies;
};

void ExpectSame(Side& a, Side& b, int step) {
  SCOPED_TRACE(step);
  ASSERT_EQ(a.broadphase.m_updates_call, b.broadphase.m_updates_call);
  ASSERT_EQ(a.broadphase.m_updates_done, b.broadphase.m_updates_done);
  ASSERT_EQ(a.broadphase.m_newpairs, b.broadphase.m_newpairs);
  ASSERT_EQ(a.broadphase.m_sets[0].m_leaves, b.broadphase.m_sets[0].m_leaves);
  ASSERT_EQ(a.broadphase.m_sets[1].m_leaves, b.broadphase.m_sets[1].m_leaves);
  for (size_t i = 0; i < a.proxies.size(); ++i) {
    const btDbvtProxy* p = a.proxies[i];
    const btDbvtProxy* q = b.proxies[i];
    ASSERT_EQ(p->stage, q->stage) << "proxy " << i;
    ASSERT_TRUE(SameBits(p->m_aabbMin, q->m_aabbMin) && SameBits(p->m_aabbMax, q->m_aabbMax)) << "proxy " << i;
    ASSERT_TRUE(SameBits(p->leaf->volume.Mins(), q->leaf->volume.Mins()) &&
                SameBits(p->leaf->volume.Maxs(), q->leaf->volume.Maxs()))
        << "proxy " << i;
  }
  const btBroadphasePairArray& pa = a.broadphase.getOverlappingPairCache()->getOverlappingPairArray();
  const btBroadphasePairArray& pb = b.broadphase.getOverlappingPairCache()->getOverlappingPairArray();
  ASSERT_EQ(pa.size(), pb.size());
  for (int i = 0; i < pa.size(); ++i) {
    ASSERT_EQ(pa[i].m_pProxy0->m_uniqueId, pb[i].m_pProxy0->m_uniqueId) << "pair " << i;
    ASSERT_EQ(pa[i].m_pProxy1->m_uniqueId, pb[i].m_pProxy1->m_uniqueId) << "pair " << i;
  }
}

// Bodies walking, falling and jumping about a crowded field, some standing still for a while
// (their leaves move to the fixed tree and back), with and without the leaves reaching ahead.
TEST(BroadphaseBoxTest, MovedBoxesLeaveTheBroadphaseAsBulletsOwnUpdateDoes) {
  for (float prediction : {1.0f, 0.0f}) {
    SCOPED_TRACE(prediction);
    Side bullet, ours;
    BroadphaseBox boxes;
    std::mt19937 rng(25);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> chance(0.0f, 1.0f);
    constexpr int kBodies = 80;
    std::vector<btVector3> at(kBodies), half(kBodies), pace(kBodies);
    for (Side* side : {&bullet, &ours}) side->broadphase.m_prediction = prediction;
    for (int i = 0; i < kBodies; ++i) {
      at[i] = btVector3(unit(rng) * 3, unit(rng) * 1.5f + 1.5f, unit(rng) * 3);
      half[i] = btVector3(0.1f + 0.3f * chance(rng), 0.1f + 0.5f * chance(rng), 0.1f + 0.3f * chance(rng));
      pace[i] = btVector3(unit(rng), unit(rng) * 0.3f, unit(rng)) * 0.08f;
      for (Side* side : {&bullet, &ours}) {
        btBroadphaseProxy* p = side->broadphase.createProxy(at[i] - half[i], at[i] + half[i], BOX_SHAPE_PROXYTYPE,
                                                            nullptr, 1, -1, &side->dispatcher);
        side->proxies.push_back(static_cast<btDbvtProxy*>(p));
      }
    }
    int regrown = 0, most = 0;
    for (int step = 0; step < 300; ++step) {
      for (int i = 0; i < kBodies; ++i) {
        const float roll = chance(rng);
        if (i % 4 == 0 && (step / 40) % 2 == 1) continue;  // standing still a while
        if (roll < 0.15f) continue;
        if (roll > 0.995f)
          at[i] = btVector3(unit(rng) * 3, unit(rng) * 1.5f + 1.5f, unit(rng) * 3);  // a jump
        else
          at[i] += pace[i] * (roll > 0.9f ? 4.0f : 1.0f);
        if (std::abs(at[i].x()) > 3.5f) pace[i].setX(-pace[i].x());
        if (std::abs(at[i].z()) > 3.5f) pace[i].setZ(-pace[i].z());
        const btVector3 mn = at[i] - half[i], mx = at[i] + half[i];
        const btDbvtNode* leaf = bullet.proxies[i]->leaf;
        const btVector3 was = leaf->volume.Mins();
        bullet.broadphase.setAabb(bullet.proxies[i], mn, mx, &bullet.dispatcher);
        if (bullet.proxies[i]->leaf != leaf || !SameBits(was, bullet.proxies[i]->leaf->volume.Mins())) ++regrown;
        boxes.Set(ours.broadphase, ours.proxies[i], mn, mx);
      }
      ASSERT_NO_FATAL_FAILURE(ExpectSame(bullet, ours, step));
      bullet.broadphase.calculateOverlappingPairs(&bullet.dispatcher);
      ours.broadphase.calculateOverlappingPairs(&ours.dispatcher);
      ASSERT_NO_FATAL_FAILURE(ExpectSame(bullet, ours, step));
      most = std::max(most, bullet.broadphase.getOverlappingPairCache()->getNumOverlappingPairs());
    }
    EXPECT_GT(most, 40);
    EXPECT_GT(regrown, 2000);
    for (Side* side : {&bullet, &ours})
      for (btDbvtProxy* p : side->proxies) side->broadphase.destroyProxy(p, &side->dispatcher);
  }
}

}  // namespace

// Rays and sweeps through a crowded broadphase (leaves in both trees), short and long, along an
// axis, grazing volumes' faces, of no length, with and without a shape's box: our walk hands
// the callback the same leaves in the same order as Bullet's.
TEST(BroadphaseBoxTest, RaysAndSweepsMeetTheLeavesBulletsOwnWalkMeets) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase bullet;
  StepBroadphase ours;
  std::mt19937 rng(19);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_real_distribution<float> chance(0.0f, 1.0f);
  std::vector<btVector3> mins, maxs;
  for (int i = 0; i < 300; ++i) {
    const btVector3 at(unit(rng) * 20, unit(rng) * 3 + 3, unit(rng) * 20);
    const btVector3 half(0.05f + chance(rng), 0.05f + chance(rng), 0.05f + chance(rng));
    mins.push_back(at - half);
    maxs.push_back(at + half);
  }
  mins.push_back(btVector3(-60, -1, -60));  // a ground
  maxs.push_back(btVector3(60, 0, 60));
  std::vector<btBroadphaseProxy*> proxies[2];
  btDbvtBroadphase* sides[2] = {&bullet, &ours};
  for (int s = 0; s < 2; ++s)
    for (size_t i = 0; i < mins.size(); ++i)
      proxies[s].push_back(sides[s]->createProxy(mins[i], maxs[i], BOX_SHAPE_PROXYTYPE, nullptr, 1, -1, &dispatcher));
  // Two collision passes with only the first half moved: the rest go to the fixed tree.
  for (int pass = 0; pass < 3; ++pass)
    for (int s = 0; s < 2; ++s) {
      for (size_t i = 0; i < mins.size() / 2; ++i)
        sides[s]->setAabb(proxies[s][i], mins[i] + btVector3(0.01f, 0, 0) * pass,
                          maxs[i] + btVector3(0.01f, 0, 0) * pass, &dispatcher);
      sides[s]->calculateOverlappingPairs(&dispatcher);
    }
  ASSERT_GT(bullet.m_sets[0].m_leaves, 100);
  ASSERT_GT(bullet.m_sets[1].m_leaves, 100);

  int met = 0;
  for (int i = 0; i < 3000; ++i) {
    SCOPED_TRACE(i);
    const int kind = i % 6;
    btVector3 from(unit(rng) * 22, unit(rng) * 4 + 3, unit(rng) * 22);
    btVector3 way = btVector3(unit(rng), unit(rng), unit(rng)) * (kind == 0 ? 40.0f : 0.6f);
    if (kind == 1) way = btVector3(0, 0, 0);              // no length: what stands there
    if (kind == 2) way = btVector3(0, unit(rng) * 2, 0);  // along an axis
    if (kind == 3) from.setX(maxs[i % mins.size()].x());  // starting on a volume's face
    if (kind == 4) from.setY(mins[i % mins.size()].y() - 0.3f);
    const btScalar r = kind == 5 || i % 12 == 3 ? 0.0f : 0.3f * chance(rng);  // on a face, no shape box
    const btVector3 extent(r, r * 2, r);
    const btVector3 to = from + way;
    bullet_rig::RayLeaves a(to - from), b(to - from);
    bullet.rayTest(from, to, a, -extent, extent);
    ours.rayTest(from, to, b, -extent, extent);
    ASSERT_EQ(a.ids, b.ids);
    met += static_cast<int>(a.ids.size());
  }
  EXPECT_GT(met, 1000);
  for (int s = 0; s < 2; ++s)
    for (btBroadphaseProxy* p : proxies[s]) sides[s]->destroyProxy(p, &dispatcher);
}
