#include "engine/ecs/Filter.h"

#include <cassert>

#include "engine/ecs/Pool.h"

namespace engine::ecs {

Filter::Filter(World& world, std::vector<SparseSet*> included, std::vector<SparseSet*> excluded, bool packed)
    : world_(&world),
      included_(std::move(included)),
      excluded_(std::move(excluded)),
      packed_(packed),
      followsPool_(!packed && included_.size() == 1 && excluded_.empty()) {}

bool Filter::Matches(int e) const {
  for (const SparseSet* pool : included_)
    if (!pool->Has(e)) return false;
  for (const SparseSet* pool : excluded_)
    if (pool->Has(e)) return false;
  return true;
}

void Filter::OnEntityEntered(int e) {
  if (lockCount_ > 0) {
    queued_.push_back({e, true});
    return;
  }
  if (!Contains(e)) Insert(e);
}

void Filter::OnEntityLeft(int e) {
  if (lockCount_ > 0) {
    queued_.push_back({e, false});
    // Marked so that the running passes skip it; it stays marked until the passes end even if
    // the id comes back (a new entity reusing it was not there when the pass started).
    if (Contains(e)) {
      // Sized to cover every member id: the passes read it for each entity they step over.
      if (leaving_.size() < sparse_.size()) leaving_.resize(sparse_.size(), 0);
      if (!leaving_[e]) {
        leaving_[e] = 1;
        ++leavingCount_;
      }
    }
    return;
  }
  if (Contains(e)) Remove(e);
}

void Filter::Grow(int e) { sparse_.resize(e + 1 + e / 2, -1); }

void Filter::PlaceRecords(int e) {
  // The new member's records move to the first place after the members'. A queued entry
  // replayed at the end of a pass may name an entity that has since lost one of them (its
  // leave comes later in the queue): then the order is rebuilt once the queue is applied.
  if (!inOrder_) return;
  bool hasAll = holds_ == 0;
  for (const SparseSet* pool : included_) hasAll = hasAll && pool->Has(e);
  if (!hasAll) {
    inOrder_ = false;
    return;
  }
  const int index = static_cast<int>(dense_.size());
  for (SparseSet* pool : included_) pool->SwapRecords(pool->sparse_[e], index);
}

void Filter::TakeRecordsOut(int index) {
  // The leaver's records swap with the last member's, as its id does in dense_, so the members
  // keep the first places; the pools' own removal then takes them from there.
  if (!inOrder_) return;
  if (holds_ > 0) {
    inOrder_ = false;
    return;
  }
  const int last = static_cast<int>(dense_.size()) - 1;
  for (SparseSet* pool : included_) pool->SwapRecords(index, last);
}

void Filter::Unlock() {
  assert(lockCount_ > 0);
  if (--lockCount_ > 0) return;
  if (!queued_.empty()) ApplyQueued();
  if (!inOrder_) {
    if (followsPool_) {
      // The queue replayed the pool's own insertions and swap-removals in their order.
      inOrder_ = true;
    } else if (packed_ && holds_ == 0) {
      Repack();
    }
  }
  assert(WalksInOrder());
}

void Filter::Release() {
  assert(holds_ > 0);
  if (--holds_ == 0 && lockCount_ == 0 && packed_ && !inOrder_) Repack();
}

void Filter::ApplyQueued() {
  // The queued changes are the entities' transitions in order (and leaves of deleted entities
  // that may never have been members), so applying them in order leaves each entity in the state
  // of its last change. The membership tests make repeats and such leaves harmless.
  for (const Change& change : queued_) {
    if (change.entered) {
      if (!Contains(change.entity)) Insert(change.entity);
    } else {
      if (Contains(change.entity)) Remove(change.entity);
      if (change.entity < static_cast<int>(leaving_.size())) leaving_[change.entity] = 0;
    }
  }
  queued_.clear();
  leavingCount_ = 0;
}

void Filter::Repack() {
  // Members before index i already sit in their places, so member i's records are at i or after.
  const int count = static_cast<int>(dense_.size());
  for (SparseSet* pool : included_) {
    for (int i = 0; i < count; ++i) {
      const int at = pool->sparse_[dense_[i]];
      if (at != i) pool->SwapRecords(at, i);
    }
  }
  inOrder_ = true;
}

bool Filter::WalksInOrder() const {
  if (!inOrder_ || lockCount_ > 0 || holds_ > 0) return true;
  if (packed_) {
    for (const SparseSet* pool : included_)
      for (int i = 0; i < static_cast<int>(dense_.size()); ++i)
        if (pool->dense_[i] != dense_[i]) return false;
  } else if (followsPool_ && included_[0]->owner_ == nullptr) {
    return included_[0]->dense_ == dense_;
  }
  return true;
}

void SparseSet::NoteRemoval(int index) {
  // Unlocked and not held, a walker has already let the entity go (a packed one moved its records
  // past the members'), so only a running pass can see its order broken.
  for (Filter* filter : walkers_)
    if ((filter->lockCount_ > 0 || filter->holds_ > 0) && index < filter->GetEntitiesCount()) filter->inOrder_ = false;
}

}  // namespace engine::ecs
