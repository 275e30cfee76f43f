#pragma once
// Internal to engine/physics: a body's new box given to Bullet's broadphase, to the same effect
// as btDbvtBroadphase::setAabb (the same tree updates, stage lists, counters, and pair cache
// calls in the same order, so the same pairs made in the same order), with its search for the
// pairs a moved leaf now meets done as a walk of each tree against that one leaf: Bullet walks
// them with its general tree-against-tree search, which for one leaf does the same visits at
// twice the cost. A busy level gives the broadphase a moved box dozens of times a step.
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

namespace engine {

// The broadphase's stage lists (doubly linked, newest first).
inline void ListRemove(btDbvtProxy* item, btDbvtProxy*& list) {
  if (item->links[0])
    item->links[0]->links[1] = item->links[1];
  else
    list = item->links[1];
  if (item->links[1]) item->links[1]->links[0] = item->links[0];
}

inline void ListAppend(btDbvtProxy* item, btDbvtProxy*& list) {
  item->links[0] = nullptr;
  item->links[1] = list;
  if (list) list->links[0] = item;
  list = item;
}

class BroadphaseBox {
 public:
  void Set(btDbvtBroadphase& broadphase, btDbvtProxy* proxy, const btVector3& mn, const btVector3& mx);

 private:
  void Meet(btDbvtBroadphase& broadphase, const btDbvt& tree, const btDbvtNode* leaf);
  std::vector<const btDbvtNode*> stack_;  // kept between calls
};

// Bullet's broadphase with its ray and sweep search done the cheaper way, to the same effect:
// each tree is walked in Bullet's order (moving tree, then fixed; a node's second child first)
// and a node is looked into when Bullet's own test (btRayAabb2 on the node grown by the swept
// shape's box) passes, so the callback is handed the same leaves in the same order. What
// differs: a node whose volume misses the box around the whole way (grown by the shape's box,
// with room for rounding) is passed over before the slab test, which for it must fail too.
// Nearly every node a short sweep looks at (a fast body's step, an arrow's) lies off its way.
class StepBroadphase : public btDbvtBroadphase {
 public:
  StepBroadphase() : stack_(128) {}  // room for a walk made with the world, not in a fight

  void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& callback,
               const btVector3& aabbMin, const btVector3& aabbMax) override;

 private:
  struct Ray;
  void Walk(const btDbvtNode* root, const Ray& ray, btBroadphaseRayCallback& callback);
  std::vector<const btDbvtNode*> stack_;  // kept between calls
};

}  // namespace engine
