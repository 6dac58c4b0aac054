#include "engine/ecs/Filter.h"

#include <cassert>

#include "engine/ecs/Pool.h"

namespace engine::ecs {

Filter::Filter(std::vector<const SparseSet*> included, std::vector<const SparseSet*> excluded)
    : included_(std::move(included)), excluded_(std::move(excluded)) {}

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

void Filter::Insert(int e) {
  if (e >= static_cast<int>(sparse_.size())) sparse_.resize(e + 1 + e / 2, -1);
  sparse_[e] = static_cast<int>(dense_.size());
  dense_.push_back(e);
}

void Filter::Remove(int e) {
  const int index = sparse_[e];
  const int moved = dense_.back();
  dense_[index] = moved;
  sparse_[moved] = index;
  dense_.pop_back();
  sparse_[e] = -1;
}

void Filter::Unlock() {
  assert(lockCount_ > 0);
  if (--lockCount_ == 0 && !queued_.empty()) ApplyQueued();
}

void Filter::ApplyQueued() {
  // Every queued change is a real transition of that entity, so applying them in order leaves
  // each entity in the state of its last change. The membership tests make repeats harmless.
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

}  // namespace engine::ecs
