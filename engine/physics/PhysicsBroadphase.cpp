// Bullet's bounding-volume broadphase with a cheaper update for proxies that the pair filter refuses
// whatever they meet.
#include "engine/physics/PhysicsInternal.h"

namespace engine {

namespace {

// Bullet's own stage lists: an item goes in at the head.
void ListAppend(btDbvtProxy* item, btDbvtProxy*& list) {
  item->links[0] = nullptr;
  item->links[1] = list;
  if (list) list->links[0] = item;
  list = item;
}

void ListRemove(btDbvtProxy* item, btDbvtProxy*& list) {
  if (item->links[0]) item->links[0]->links[1] = item->links[1];
  else list = item->links[1];
  if (item->links[1]) item->links[1]->links[0] = item->links[0];
}

}  // namespace

bool RefusedByPairFilter(const btBroadphaseProxy* proxy) {
  return SideOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)).solidless;
}

void StepBroadphase::setAabb(btBroadphaseProxy* absproxy, const btVector3& aabbMin, const btVector3& aabbMax,
                             btDispatcher* dispatcher) {
  if (m_deferedcollide || !refusesAll(absproxy)) {
    btDbvtBroadphase::setAabb(absproxy, aabbMin, aabbMax, dispatcher);
    return;
  }
  // Bullet's update step for step: the tree, the stage lists and the counters change as they would.
  auto* proxy = static_cast<btDbvtProxy*>(absproxy);
  btDbvtVolume aabb = btDbvtVolume::FromMM(aabbMin, aabbMax);
  bool docollide = false;
  if (proxy->stage == STAGECOUNT) {
    // From the fixed set to the dynamic one.
    m_sets[1].remove(proxy->leaf);
    proxy->leaf = m_sets[0].insert(aabb, proxy);
    docollide = true;
  } else {
    ++m_updates_call;
    if (Intersect(proxy->leaf->volume, aabb)) {
      // Moving: the leaf grows by a margin (and the predicted motion) only when the box leaves it.
      const btVector3 delta = aabbMin - proxy->m_aabbMin;
      btVector3 velocity(((proxy->m_aabbMax - proxy->m_aabbMin) / 2) * m_prediction);
      if (delta[0] < 0) velocity[0] = -velocity[0];
      if (delta[1] < 0) velocity[1] = -velocity[1];
      if (delta[2] < 0) velocity[2] = -velocity[2];
      if (m_sets[0].update(proxy->leaf, aabb, velocity, gDbvtMargin)) {
        ++m_updates_done;
        docollide = true;
      }
    } else {
      // Teleporting.
      m_sets[0].update(proxy->leaf, aabb);
      ++m_updates_done;
      docollide = true;
    }
  }
  ListRemove(proxy, m_stageRoots[proxy->stage]);
  proxy->m_aabbMin = aabbMin;
  proxy->m_aabbMax = aabbMax;
  proxy->stage = m_stageCurrent;
  ListAppend(proxy, m_stageRoots[m_stageCurrent]);
  if (docollide) {
    m_needcleanup = true;
    // Bullet would offer the pair cache every leaf that the new leaf overlaps, in both sets, and count
    // each offer; the cache refuses them all, so only the count is left to do.
    m_newpairs += CountOverlaps(m_sets[1].m_root, proxy->leaf) + CountOverlaps(m_sets[0].m_root, proxy->leaf);
  }
}

int StepBroadphase::CountOverlaps(const btDbvtNode* root, const btDbvtNode* leaf) {
  if (!root) return 0;
  int count = 0;
  stack_.clear();
  stack_.push_back(root);
  while (!stack_.empty()) {
    const btDbvtNode* n = stack_.back();
    stack_.pop_back();
    if (n == leaf || !Intersect(n->volume, leaf->volume)) continue;
    if (n->isinternal()) {
      stack_.push_back(n->childs[1]);
      stack_.push_back(n->childs[0]);
    } else {
      ++count;
    }
  }
  return count;
}

}  // namespace engine
