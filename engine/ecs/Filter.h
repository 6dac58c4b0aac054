#pragma once
// Live filters: the entities that have every included component type and none of the excluded.
// The pools keep each filter up to date as components come and go, so iterating one is a walk
// over a dense array of entity ids.

#include <cstdint>
#include <vector>

namespace engine::ecs {

class SparseSet;
class World;

// The included component types of a filter: world.Filter<Inc<A, B>, Exc<C>>().
template <class... Ts>
struct Inc {};
// The excluded component types of a filter.
template <class... Ts>
struct Exc {};

class Filter {
 public:
  struct End {};

  // Range-for iterator. It holds the filter locked for the whole loop (also when the loop is left
  // by break or return): membership changes made meanwhile are queued and applied when the
  // outermost loop over this filter ends. Entities that leave the filter during the loop are not
  // handed out any more; entities that join are first visited by the next loop.
  class Iterator {
   public:
    // Locks the filter and moves to its first member.
    explicit Iterator(Filter& filter)
        : filter_(&filter), entities_(filter.dense_.data()), count_(static_cast<int>(filter.dense_.size())) {
      ++filter.lockCount_;
      SkipLeaving();
    }
    // Unlocks the filter; the outermost pass applies the queued membership changes.
    // Inline, as the constructor, so that the loop's position stays in registers.
    ~Iterator() { filter_->Unlock(); }
    Iterator(const Iterator&) = delete;
    Iterator& operator=(const Iterator&) = delete;

    // The current entity id.
    int operator*() const { return entities_[index_]; }
    // Steps to the next entity that is still a member.
    Iterator& operator++() {
      ++index_;
      SkipLeaving();
      return *this;
    }
    // False once every entity of the pass has been handed out.
    bool operator!=(End) const { return index_ < count_; }

   private:
    void SkipLeaving() {
      if (filter_->leavingCount_ == 0) return;
      while (index_ < count_ && filter_->leaving_[entities_[index_]]) ++index_;
    }

    Filter* filter_;
    const int* entities_;  // stable: the dense array cannot change while the filter is locked
    int index_ = 0;
    int count_;
  };

  Filter(const Filter&) = delete;
  Filter& operator=(const Filter&) = delete;

  // Starts a pass over the members (range-for).
  Iterator begin() { return Iterator(*this); }
  // The end of a pass (range-for).
  End end() const { return {}; }
  // Number of members; during a pass, the number at its start (changes are applied when it ends).
  int GetEntitiesCount() const { return static_cast<int>(dense_.size()); }
  // The members as a dense array, in no particular order (changes while locked are not yet in it).
  const std::vector<int>& GetEntities() const { return dense_; }
  // True while at least one pass over this filter is running.
  bool IsLocked() const { return lockCount_ > 0; }

 private:
  friend class World;

  Filter(std::vector<const SparseSet*> included, std::vector<const SparseSet*> excluded);

  // True when live entity e has every included type and none of the excluded ones right now.
  bool Matches(int e) const;
  bool Contains(int e) const { return e < static_cast<int>(sparse_.size()) && sparse_[e] >= 0; }
  // Called by the world when e starts to match; queued while locked.
  void OnEntityEntered(int e);
  // Called by the world when e stops matching (or is deleted); queued while locked. Idempotent.
  void OnEntityLeft(int e);
  void Insert(int e);
  void Remove(int e);
  void Unlock();
  void ApplyQueued();

  struct Change {
    int entity;
    bool entered;
  };

  std::vector<const SparseSet*> included_;  // sorted by type index
  std::vector<const SparseSet*> excluded_;  // sorted by type index
  std::vector<int> dense_;                  // members
  std::vector<int> sparse_;                 // entity -> index into dense_, or -1
  std::vector<std::uint8_t> leaving_;       // entity -> left during the current pass
  int leavingCount_ = 0;
  int lockCount_ = 0;                       // depth of nested passes
  std::vector<Change> queued_;              // membership changes made while locked, in order
};

}  // namespace engine::ecs
