#pragma once
// Component pools: one sparse set per component type.
// Include "engine/ecs/World.h" to use them; the operations that touch the world are defined there.

#include <cassert>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine::ecs {

class World;
class Filter;

namespace detail {
// Hands out 0, 1, 2, ... once per component type for the whole program.
inline int NextTypeIndex() {
  static int next = 0;
  return next++;
}
// The dense index of component type T, used to find its pool without a map lookup.
template <class T>
int TypeIndex() {
  static const int index = NextTypeIndex();
  return index;
}
}  // namespace detail

// The type-independent part of a pool: which entities have the component, as a sparse set.
// Has() is not virtual, so filters can test any pool without knowing its type.
class SparseSet {
 public:
  virtual ~SparseSet() = default;
  SparseSet(const SparseSet&) = delete;
  SparseSet& operator=(const SparseSet&) = delete;

  // True when entity e has this component.
  bool Has(int e) const { return e >= 0 && e < static_cast<int>(sparse_.size()) && sparse_[e] >= 0; }
  // Number of entities that have this component.
  int GetCount() const { return static_cast<int>(dense_.size()); }
  // The entities that have this component, densely packed, in no particular order.
  const std::vector<int>& GetEntities() const { return dense_; }
  // The component type's index (see detail::TypeIndex).
  int GetTypeIndex() const { return typeIndex_; }
  // The packed filter that keeps this pool's records in its order (World::PackedFilter), or null.
  const Filter* GetOwner() const { return owner_; }

 protected:
  SparseSet(World& world, int typeIndex) : world_(&world), typeIndex_(typeIndex) {}

  // Links e into the set at the end of the dense array; returns its dense index.
  int Insert(int e) {
    if (e >= static_cast<int>(sparse_.size())) sparse_.resize(e + 1 + e / 2, -1);
    sparse_[e] = static_cast<int>(dense_.size());
    dense_.push_back(e);
    return sparse_[e];
  }
  // Removes e from the set and its component from storage, without telling the world.
  // Virtual because the world removes components of every type when it deletes an entity.
  virtual void RemoveRaw(int e) = 0;
  // Exchanges the places of the records at dense indices i and j (a packed filter's upkeep).
  virtual void SwapRecords(int i, int j) = 0;
  // Tells the filters whose quick passes walk this pool's arrays that the record at `index` was
  // replaced by the last one.
  void NoteRemoval(int index);

  // Keeps a packed owner from moving records while it lives; defined in World.h.
  struct HoldOwner {
    explicit HoldOwner(Filter* owner);
    ~HoldOwner();
    HoldOwner(const HoldOwner&) = delete;
    HoldOwner& operator=(const HoldOwner&) = delete;
    Filter* owner;
  };

  World* world_;
  int typeIndex_;
  std::vector<int> dense_;   // entities with the component
  std::vector<int> sparse_;  // entity -> index into dense_, or -1
  Filter* owner_ = nullptr;  // the packed filter that orders this pool, if any
  // Filters whose quick passes read this pool's records by position: the owner, and filters of
  // this one type alone (their members are in this pool's order, see Filter).
  std::vector<Filter*> walkers_;

  friend class World;
  friend class Filter;
};

// The pool of component type T. Components are stored densely next to dense_, in the same order.
// Empty types (tags) keep no storage: Get returns a shared empty instance.
template <class T>
class Pool final : public SparseSet {
 public:
  static constexpr bool kIsTag = std::is_empty_v<T>;

  Pool(World& world, int typeIndex) : SparseSet(world, typeIndex) {}

  // Adds a value-initialised T{} to live entity e and returns it; e must not have one already.
  // Careful: adding may move every record of this pool, so references taken before are stale.
  T& Add(int e);
  // The component of entity e, writable; e must have one. Careful: the reference holds only until
  // a record is next added to or removed from this pool (Add, Del, or deleting an entity that has
  // one), since both move records; keep the entity id, not the reference, across those. A pool
  // owned by a packed filter also moves records when an entity enters or leaves that filter, and
  // when a pass over it (or over this pool) ends (see World::PackedFilter).
  T& Get(int e) { return const_cast<T&>(static_cast<const Pool&>(*this).Get(e)); }
  // The component of entity e, to read; e must have one. The same care as above.
  const T& Get(int e) const {
    assert(Has(e) && "entity has no component of this type");
    if constexpr (kIsTag) {
      return tag_;
    } else {
      return data_[sparse_[e]];
    }
  }
  // Removes e's component if it has one; removing its last component deletes the entity.
  // Careful: the pool's last record moves into the freed place.
  void Del(int e);

  // Calls fn(e, record) for every entity with this component: the quickest pass over one type,
  // a walk down the dense arrays with no lookup. It runs from the last record to the first, so fn
  // may remove the current entity's record (the one that moves into its place was visited) or add
  // this component to other entities (they are not visited). Removing another entity's record of
  // this type during the pass moves a visited (or newly added) record into an unvisited place,
  // where it is handed out again: for passes that change membership freely, use a Filter. On a
  // pool that a packed filter owns, entities that join or leave that filter during the pass have
  // their records put in its order when the pass ends, not during it.
  template <class Fn>
  void Each(Fn&& fn) {
    // A packed owner keeps its order by moving records; it holds still until the pass ends.
    HoldOwner hold(owner_);
    int count = GetCount();
    for (int i = count - 1; i >= 0; --i) {
      if constexpr (kIsTag) {
        fn(dense_[i], tag_);
      } else {
        fn(dense_[i], data_[i]);
      }
      // Only when fn added or removed records: one that removed others' too resumes at the end.
      // Tested against the count at the start rather than folded into the step, which would make
      // every step of the walk wait on the one before.
      if (GetCount() != count) [[unlikely]] {
        count = GetCount();
        if (i > count) i = count;
      }
    }
  }

 private:
  friend class Filter;

  // The record at dense index i, for a pass that walks the arrays.
  T& RecordAt(int i) {
    if constexpr (kIsTag) {
      return tag_;
    } else {
      return data_[i];
    }
  }

  void RemoveRaw(int e) override {
    const int index = sparse_[e];
    const int last = static_cast<int>(dense_.size()) - 1;
    if (index != last) {
      const int moved = dense_[last];
      dense_[index] = moved;
      sparse_[moved] = index;
      if constexpr (!kIsTag) data_[index] = std::move(data_[last]);
    }
    dense_.pop_back();
    if constexpr (!kIsTag) data_.pop_back();
    sparse_[e] = -1;
    if (!walkers_.empty()) [[unlikely]] NoteRemoval(index);
  }

  void SwapRecords(int i, int j) override {
    const int ei = dense_[i];
    const int ej = dense_[j];
    dense_[i] = ej;
    dense_[j] = ei;
    sparse_[ej] = i;
    sparse_[ei] = j;
    if constexpr (!kIsTag) std::swap(data_[i], data_[j]);
  }

  struct Empty {};
  using Storage = std::conditional_t<kIsTag, Empty, std::vector<T>>;
  [[no_unique_address]] Storage data_;
  static inline T tag_{};
};

}  // namespace engine::ecs
