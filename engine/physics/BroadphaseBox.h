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

}  // namespace engine
