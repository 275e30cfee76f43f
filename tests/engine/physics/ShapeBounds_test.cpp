// The bounds pass works out the boxes of capsules, boxes and spheres itself; they must be
// Bullet's own to the bit, or the broadphase would make and drop pairs at other steps.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <BulletCollision/CollisionShapes/btCompoundShape.h>

#include "engine/physics/ShapeBounds.h"

using namespace engine;

namespace {

// Compares the bytes of x, y and z only; the fourth float is padding a box need not fill alike.
// Unlike ==, this tells 0 from -0.
bool SameBits(const btVector3& a, const btVector3& b) {
  return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(btScalar)) == 0;
}

TEST(ShapeBoundsTest, TheBoxOfEachKindIsBulletsToTheBit) {
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  shapes.push_back(std::make_unique<btCapsuleShape>(0.08f, 0.3f));
  shapes.push_back(std::make_unique<btCapsuleShapeX>(0.11f, 0.27f));
  // With no height the capsule's segment shrinks to a point, leaving a ball of radius 0.05.
  shapes.push_back(std::make_unique<btCapsuleShapeZ>(0.05f, 0.0f));
  shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.17f, 0.1f, 0.11f)));
  shapes.push_back(std::make_unique<btBoxShape>(btVector3(60.7781f, 0.1f, 120.7f)));
  auto bare = std::make_unique<btBoxShape>(btVector3(0.3f, 0.02f, 0.9f));
  bare->setMargin(0.0f);
  shapes.push_back(std::move(bare));
  auto scaled = std::make_unique<btBoxShape>(btVector3(1, 1, 1));
  // Scaling rewrites the half extents the box stores, here to 0.4, 1.7 and 0.05.
  scaled->setLocalScaling(btVector3(0.4f, 1.7f, 0.05f));
  shapes.push_back(std::move(scaled));
  shapes.push_back(std::make_unique<btSphereShape>(0.35f));
  auto compound = std::make_unique<btCompoundShape>();
  // The compound only borrows its child; the vector keeps owning the first capsule.
  compound->addChildShape(btTransform(btQuaternion(0.2f, 0.1f, 0.3f), btVector3(0.1f, 0.4f, 0)), shapes[0].get());
  shapes.push_back(std::move(compound));

  std::mt19937 rng(19);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  int checked = 0;
  for (const auto& shape : shapes) {
    // Farther origins round more coarsely, so a sum taken in another order shows up as differing
    // bits.
    for (float reach : {0.5f, 12.0f, 300.0f}) {
      for (int i = 0; i < 200; ++i) {
        btQuaternion q(unit(rng), unit(rng), unit(rng), unit(rng));
        // Normalizing divides by the length, so a turn too close to zero is skipped and not
        // counted.
        if (q.length2() < 1e-4f) continue;
        q.normalize();
        const btTransform t(q, btVector3(unit(rng), unit(rng), unit(rng)) * reach);
        btVector3 mn, mx, bulletMin, bulletMax;
        ShapeBox(shape.get(), t, mn, mx);
        shape->getAabb(t, bulletMin, bulletMax);
        ASSERT_TRUE(SameBits(mn, bulletMin) && SameBits(mx, bulletMax))
            << shape->getName() << " at (" << t.getOrigin().x() << ", " << t.getOrigin().y() << ", "
            << t.getOrigin().z() << ")";
        ++checked;
      }
    }
  }
  // Nine shapes, three reaches and 200 turns give 5400 tries, leaving room for the skipped ones.
  EXPECT_GT(checked, 5000);
}

}  // namespace
