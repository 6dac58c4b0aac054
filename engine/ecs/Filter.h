#pragma once
// Live filters: the entities that have every included component type and none of the excluded.
// The pools keep each filter up to date as components come and go, so iterating one is a walk
// over a dense array of entity ids.
//
// Each<Ts...>(fn) hands out the records too. Where member i's records are at index i of the pools,
// it reads them by position, with no lookup: a packed filter (World::PackedFilter) keeps its pools
// so, and a filter of one included type and no excluded ones is so by itself while no packed
// filter owns that pool (the filter and the pool go through the same insertions and swap-removals
// in the same sequence; a pass's queued changes replay them in order when it ends). A removal
// during the pass that moves a member's record sends the rest of that pass to the lookups.

#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine::ecs {

class SparseSet;
class World;
template <class T>
class Pool;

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
  // True for a filter made by World::PackedFilter, which orders its included pools.
  bool IsPacked() const { return packed_; }

  // Calls fn(e, records...) (or fn(records...)) for every member, with its records of the types
  // Ts, each an included type of this filter: a pass under the rules of the range-for above (the
  // filter is locked throughout, leavers are skipped, joiners wait for the next pass). Packed
  // filters and filters of one type read the records by position (see the top of this file).
  // Defined in World.h.
  template <class... Ts, class Fn>
  void Each(Fn&& fn);

 private:
  friend class World;
  friend class SparseSet;

  Filter(World& world, std::vector<SparseSet*> included, std::vector<SparseSet*> excluded, bool packed);

  // True when live entity e has every included type and none of the excluded ones right now.
  bool Matches(int e) const;
  bool Contains(int e) const { return e < static_cast<int>(sparse_.size()) && sparse_[e] >= 0; }
  // Called by the world when e starts to match; queued while locked.
  void OnEntityEntered(int e);
  // Called by the world when e stops matching (or is deleted); queued while locked. Idempotent.
  void OnEntityLeft(int e);
  // Called by the world when e is deleted while it has a type that this filter includes.
  void OnEntityDeleted(int e) {
    if (lockCount_ > 0) {
      OnEntityLeft(e);  // queued; a leave for a non-member is harmless, the entity is going
    } else if (Contains(e)) {
      Remove(e);
    }
  }
  void Insert(int e) {
    if (e >= static_cast<int>(sparse_.size())) Grow(e);
    if (packed_) PlaceRecords(e);
    sparse_[e] = static_cast<int>(dense_.size());
    dense_.push_back(e);
  }
  void Remove(int e) {
    const int index = sparse_[e];
    if (packed_) TakeRecordsOut(index);
    const int moved = dense_.back();
    dense_[index] = moved;
    sparse_[moved] = index;
    dense_.pop_back();
    sparse_[e] = -1;
  }
  void Grow(int e);
  // A packed filter's record moves for a joiner (before it is appended) and a leaver at `index`.
  void PlaceRecords(int e);
  void TakeRecordsOut(int index);
  void Unlock();
  void ApplyQueued();
  // A pass that reads records by position is running (or a Pool::Each over an owned pool):
  // records must not move until it ends.
  void Hold() { ++holds_; }
  void Release();
  // True when fn may read the records of `pools` by position right now.
  template <class... Ts>
  bool CanWalk(const Pool<Ts>*... pools) const;
  // Hands out members by position from the start while no member's record has moved (skipping
  // leavers); returns the index of the first member not handed out.
  template <class Call, class... Ts>
  int Walk(const int* entities, int count, Call& call, Pool<Ts>&... pools);
  // Puts every member's records at its own index in each owned pool (a packed filter whose order
  // was broken while it was held).
  void Repack();
  // False when inOrder_ claims an order that the pools do not have (debug checks).
  bool WalksInOrder() const;

  struct Change {
    int entity;
    bool entered;
  };

  World* world_;
  std::vector<SparseSet*> included_;        // sorted by type index
  std::vector<SparseSet*> excluded_;        // sorted by type index
  bool packed_;                             // owns its included pools and keeps them in its order
  bool followsPool_;                        // one included type, none excluded, not packed
  // Member i's records are at index i of the included pools (packed), or the one pool's order is
  // the members' (followsPool_). Cleared when a record moves while that cannot be kept up.
  bool inOrder_ = true;
  int holds_ = 0;                           // running passes that read records by position
  std::vector<int> dense_;                  // members
  std::vector<int> sparse_;                 // entity -> index into dense_, or -1
  std::vector<std::uint8_t> leaving_;       // entity -> left during the current pass
  int leavingCount_ = 0;
  int lockCount_ = 0;                       // depth of nested passes
  std::vector<Change> queued_;              // membership changes made while locked, in order
};

}  // namespace engine::ecs
