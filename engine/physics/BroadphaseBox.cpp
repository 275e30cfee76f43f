// A moved box given to the broadphase (see the header).
#include "engine/physics/BroadphaseBox.h"

namespace engine {

void BroadphaseBox::Set(btDbvtBroadphase& bp, btDbvtProxy* proxy, const btVector3& mn, const btVector3& mx) {
  ATTRIBUTE_ALIGNED16(btDbvtVolume) box = btDbvtVolume::FromMM(mn, mx);
  bool meet = false;
  if (proxy->stage == btDbvtBroadphase::STAGECOUNT) {  // from the fixed tree into the moving one
    bp.m_sets[1].remove(proxy->leaf);
    proxy->leaf = bp.m_sets[0].insert(box, proxy);
    meet = true;
  } else {
    ++bp.m_updates_call;
    if (Intersect(proxy->leaf->volume, box)) {  // moving: the leaf grows ahead along the way it goes
      const btVector3 delta = mn - proxy->m_aabbMin;
      btVector3 velocity(((proxy->m_aabbMax - proxy->m_aabbMin) / 2) * bp.m_prediction);
      if (delta[0] < 0) velocity[0] = -velocity[0];
      if (delta[1] < 0) velocity[1] = -velocity[1];
      if (delta[2] < 0) velocity[2] = -velocity[2];
      if (bp.m_sets[0].update(proxy->leaf, box, velocity, gDbvtMargin)) {
        ++bp.m_updates_done;
        meet = true;
      }
    } else {  // a jump
      bp.m_sets[0].update(proxy->leaf, box);
      ++bp.m_updates_done;
      meet = true;
    }
  }
  ListRemove(proxy, bp.m_stageRoots[proxy->stage]);
  proxy->m_aabbMin = mn;
  proxy->m_aabbMax = mx;
  proxy->stage = bp.m_stageCurrent;
  ListAppend(proxy, bp.m_stageRoots[bp.m_stageCurrent]);
  if (meet) {
    bp.m_needcleanup = true;
    if (!bp.m_deferedcollide) {
      Meet(bp, bp.m_sets[1], proxy->leaf);
      Meet(bp, bp.m_sets[0], proxy->leaf);
    }
  }
}

void BroadphaseBox::Meet(btDbvtBroadphase& bp, const btDbvt& tree, const btDbvtNode* leaf) {
  // Bullet's search pops the last pair pushed and pushes a node's two children in order, and
  // passes over a pair whose volumes are apart; for one leaf its pairs are (node, leaf), so the
  // nodes it looks into come in the same order from a stack of the nodes that meet the leaf.
  const btDbvtVolume& box = leaf->volume;
  auto meets = [&](const btDbvtNode* n) { return n != leaf && Intersect(n->volume, box); };
  if (!tree.m_root || !meets(tree.m_root)) return;
  auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
  if (stack_.size() < 64) stack_.resize(64);
  const btDbvtNode** stack = stack_.data();
  size_t room = stack_.size(), depth = 0;
  stack[depth++] = tree.m_root;
  do {
    const btDbvtNode* n = stack[--depth];
    if (n->isinternal()) {
      if (depth + 2 > room) {
        stack_.resize(room * 2);
        stack = stack_.data();
        room = stack_.size();
      }
      if (meets(n->childs[0])) stack[depth++] = n->childs[0];
      if (meets(n->childs[1])) stack[depth++] = n->childs[1];
    } else {
      bp.m_paircache->addOverlappingPair(static_cast<btBroadphaseProxy*>(n->data), proxy);
      ++bp.m_newpairs;
    }
  } while (depth);
}

}  // namespace engine
