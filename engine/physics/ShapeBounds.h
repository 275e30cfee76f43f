#pragma once
// Internal to engine/physics: a shape's box at a pose, as Bullet's getAabb works it out, to the
// same bits (the same operations in the same order), for the kinds nearly every body has:
// capsules, boxes and spheres are done here without a virtual call, any other kind asks its
// shape. The bounds pass (PhysicsPairs.cpp) works out dozens of them a step.
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <LinearMath/btAabbUtil2.h>

namespace engine {

inline void ShapeBox(const btCollisionShape* shape, const btTransform& t, btVector3& mn, btVector3& mx) {
  switch (shape->getShapeType()) {
    case CAPSULE_SHAPE_PROXYTYPE:  // btCapsuleShape::getAabb (all three axes share it)
      static_cast<const btCapsuleShape*>(shape)->btCapsuleShape::getAabb(t, mn, mx);
      return;
    case BOX_SHAPE_PROXYTYPE: {  // btBoxShape::getAabb
      const auto* box = static_cast<const btBoxShape*>(shape);
      btTransformAabb(box->getHalfExtentsWithoutMargin(), box->btConvexInternalShape::getMargin(), t, mn, mx);
      return;
    }
    case SPHERE_SHAPE_PROXYTYPE: {  // btSphereShape::getAabb
      const btScalar r = static_cast<const btSphereShape*>(shape)->getRadius();
      const btVector3 extent(r, r, r);
      mn = t.getOrigin() - extent;
      mx = t.getOrigin() + extent;
      return;
    }
    default:
      shape->getAabb(t, mn, mx);
  }
}

}  // namespace engine
