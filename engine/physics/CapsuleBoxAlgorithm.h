#pragma once
// Internal to engine/physics: contacts between a capsule and a box, worked out in closed form
// (Bullet's general convex pair runs GJK for them: the limbs of a fallen body on the ground are
// most of a busy level's contact work). A capsule is a segment with a radius; the signed
// distance from a box is convex along the segment, so the closest point of the segment is
// found by a short search, and the segment's ends are reported too, so a limb lying on a face
// touches it at both ends from the first step.
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>
#include <btBulletCollisionCommon.h>

namespace engine {

class CapsuleBoxAlgorithm : public btActivatingCollisionAlgorithm {
 public:
  CapsuleBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* capsule,
                      const btCollisionObjectWrapper* box, bool swapped);
  ~CapsuleBoxAlgorithm() override;

  void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                        const btDispatcherInfo& info, btManifoldResult* result) override;
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }
  void getAllContactManifolds(btManifoldArray& out) override {
    if (manifold_ && ownManifold_) out.push_back(manifold_);
  }

  // Builds the algorithm for a pair whose first object is the capsule (or, swapped, the box).
  struct CreateFunc : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override;
  };

 private:
  btPersistentManifold* manifold_ = nullptr;
  bool ownManifold_ = false;
  bool swapped_ = false;
};

// Signed distance from a point to a box centred on the origin (half sizes `half`), with the
// closest point of the box's surface and the outward normal there (toward the point).
btScalar BoxSignedDistance(const btVector3& half, const btVector3& p, btVector3& onBox, btVector3& normal);

// True when no point of the segment a-b (in the box's frame) can have a signed distance from
// the box below `nearest`, with room for the rounding of points worked out along it.
bool NoneNearer(const btVector3& half, const btVector3& a, const btVector3& b, btScalar nearest);

// Gives the dispatcher the closed-form capsule-box contacts, both orders.
void RegisterCapsuleBox(btCollisionDispatcher& dispatcher);

}  // namespace engine
