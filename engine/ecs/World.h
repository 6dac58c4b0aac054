#pragma once
// The entity world: entities (int ids with a generation), one component pool per type, and the
// cache of live filters. Single-threaded.

#include <algorithm>
#include <cassert>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/ecs/Filter.h"
#include "engine/ecs/Pool.h"

namespace engine::ecs {

// An entity id kept outside the world (by a behaviour, a record) together with its generation,
// so that an id that has since been reused by another entity is recognised as stale.
struct PackedEntity {
  int id = -1;
  int gen = 0;
  friend bool operator==(const PackedEntity&, const PackedEntity&) = default;
};

namespace detail {
// Hands out 0, 1, 2, ... once per filter signature for the whole program.
inline int NextFilterSignatureIndex() {
  static int next = 0;
  return next++;
}
// The index of a filter signature <Inc<...>, Exc<...>>, to find its cached filter without a search.
template <class IncT, class ExcT>
int FilterSignatureIndex() {
  static const int index = NextFilterSignatureIndex();
  return index;
}
// Marks the signature of a packed filter, cached apart from the plain filter of the same types.
template <class IncT>
struct Packed {};
template <class T>
struct IsInc : std::false_type {};
template <class... Ts>
struct IsInc<Inc<Ts...>> : std::bool_constant<(sizeof...(Ts) > 0)> {};
template <class T>
struct IsExc : std::false_type {};
template <class... Ts>
struct IsExc<Exc<Ts...>> : std::true_type {};
}  // namespace detail

class World {
 public:
  // Creates an empty world with room for entityCapacity entities before it grows.
  explicit World(int entityCapacity = 512);
  // Destroys the world if Destroy() has not been called.
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Creates an entity with no component and returns its id. The most recently deleted id is
  // reused first. The entity lives until it is deleted, or until it has had components and
  // lost the last of them.
  int NewEntity();
  // Deletes entity e with all its components; does nothing if e is not alive.
  void DelEntity(int e);
  // Deletes the kept entity if it is still the one that was packed; does nothing if it is stale.
  void DelEntity(PackedEntity packed);
  // True when id e names a live entity.
  bool IsAlive(int e) const { return e >= 0 && e < static_cast<int>(entities_.size()) && entities_[e].gen > 0; }
  // Number of live entities.
  int GetEntitiesCount() const { return aliveCount_; }
  // Number of components that live entity e has.
  int GetComponentsCount(int e) const;
  // Keeps live entity e with its generation.
  PackedEntity Pack(int e) const;
  // Writes the id of a kept entity to *e and returns true if it is still the same live entity.
  bool Unpack(PackedEntity packed, int* e) const;

  // The pool of component type T, created on first use. The reference is valid until Destroy().
  template <class T>
  Pool<T>& GetPool();
  // The pool of T to read, or nullptr while no pool of T has been made; a reader of a const world
  // (what the bot and the run's summary see) creates nothing.
  template <class T>
  const Pool<T>* FindPool() const;
  // Number of entities with a T, 0 while no pool of T has been made.
  template <class T>
  int Count() const {
    const Pool<T>* pool = FindPool<T>();
    return pool ? pool->GetCount() : 0;
  }

  // The live filter of entities with all types of IncT = Inc<...> (at least one) and none of
  // ExcT = Exc<...>. Filters are cached: the same sets of types give the same filter.
  template <class IncT, class ExcT = Exc<>>
  ecs::Filter& Filter();
  // A live filter like Filter<IncT, ExcT>() (and kept apart from it) that owns the pools of its
  // included types: it keeps its members' records at the front of each of those pools, member i's
  // at index i, so that Filter::Each reads them straight down the arrays. That costs record moves:
  // when an entity enters or leaves the filter its records swap places with another member's, and
  // when a record of a member is removed during a pass over the filter (or during a Pool::Each over
  // one of the pools) the order is rebuilt when the pass ends. Careful: references into those pools
  // go stale then too. A pool has at most one owner; asking for a second packed filter over a type
  // that is owned already is a mistake (release builds get a plain filter).
  template <class IncT, class ExcT = Exc<>>
  ecs::Filter& PackedFilter();

  // Deletes every entity (running component destructors) and frees pools and filters.
  // The world cannot be used afterwards; must not be called inside a pass over one of its filters.
  void Destroy();
  // True after Destroy().
  bool IsDestroyed() const { return destroyed_; }

 private:
  template <class T>
  friend class Pool;

  struct EntityData {
    int gen;              // > 0 while alive; -(next generation) once deleted
    int componentsCount;
  };

  // Pool<T> bookkeeping around adding and removing a component of type `type` on entity e. Inline
  // and cheap when no filter involves the type, the common case for a record added in bulk; the
  // filter updates live out of line.
  void OnComponentAdding(int e, int type) {
    if (!excludedBy_[type].empty()) LeaveFilters(e, excludedBy_[type]);
  }
  void OnComponentAdded(int e, int type) {
    ++entities_[e].componentsCount;
    if (!includedBy_[type].empty()) EnterFilters(e, includedBy_[type]);
  }
  void OnComponentRemoving(int e, int type) {
    if (!includedBy_[type].empty()) LeaveFilters(e, includedBy_[type]);
  }
  void OnComponentRemoved(int e, int type) {
    // No filter can hold an entity without components (each includes at least one type).
    if (--entities_[e].componentsCount == 0) {
      DelEntity(e);
    } else if (!excludedBy_[type].empty()) {
      EnterFilters(e, excludedBy_[type]);
    }
  }
  // The filters of the list that e matches now gain it, or, of those it is in, lose it.
  static void EnterFilters(int e, const std::vector<ecs::Filter*>& filters);
  static void LeaveFilters(int e, const std::vector<ecs::Filter*>& filters);
  void EnsureTypeSlot(int type);

  template <template <class...> class List, class... Ts>
  std::vector<SparseSet*> PoolsOf(List<Ts...>) {
    return {&GetPool<Ts>()...};
  }
  template <class IncT, class ExcT, class SignatureT>
  ecs::Filter& CachedFilter(bool packed);
  ecs::Filter& RegisterFilter(int signature, std::vector<SparseSet*> included, std::vector<SparseSet*> excluded,
                              bool packed);

  std::vector<EntityData> entities_;
  std::vector<int> recycled_;  // deleted ids, the most recently deleted last
  int aliveCount_ = 0;
  bool destroyed_ = false;
  std::vector<std::unique_ptr<SparseSet>> pools_;           // by type index
  std::vector<std::vector<ecs::Filter*>> includedBy_;       // by type index
  std::vector<std::vector<ecs::Filter*>> excludedBy_;       // by type index
  std::vector<std::unique_ptr<ecs::Filter>> filters_;
  std::vector<ecs::Filter*> filterBySignature_;             // by detail::FilterSignatureIndex
};

template <class T>
Pool<T>& World::GetPool() {
  assert(!destroyed_ && "world is destroyed");
  const int type = detail::TypeIndex<T>();
  if (type >= static_cast<int>(pools_.size()) || !pools_[type]) {
    EnsureTypeSlot(type);
    pools_[type] = std::make_unique<Pool<T>>(*this, type);
  }
  return static_cast<Pool<T>&>(*pools_[type]);
}

template <class T>
const Pool<T>* World::FindPool() const {
  assert(!destroyed_ && "world is destroyed");
  const int type = detail::TypeIndex<T>();
  if (type >= static_cast<int>(pools_.size())) return nullptr;
  return static_cast<const Pool<T>*>(pools_[type].get());
}

template <class IncT, class ExcT, class SignatureT>
ecs::Filter& World::CachedFilter(bool packed) {
  static_assert(detail::IsInc<IncT>::value, "first argument must be Inc<...> with at least one type");
  static_assert(detail::IsExc<ExcT>::value, "second argument must be Exc<...>");
  assert(!destroyed_ && "world is destroyed");
  const int signature = detail::FilterSignatureIndex<SignatureT, ExcT>();
  if (signature < static_cast<int>(filterBySignature_.size()) && filterBySignature_[signature])
    return *filterBySignature_[signature];
  return RegisterFilter(signature, PoolsOf(IncT{}), PoolsOf(ExcT{}), packed);
}

template <class IncT, class ExcT>
ecs::Filter& World::Filter() {
  return CachedFilter<IncT, ExcT, IncT>(false);
}

template <class IncT, class ExcT>
ecs::Filter& World::PackedFilter() {
  return CachedFilter<IncT, ExcT, detail::Packed<IncT>>(true);
}

inline SparseSet::HoldOwner::HoldOwner(ecs::Filter* held) : owner(held) {
  if (owner) owner->Hold();
}

inline SparseSet::HoldOwner::~HoldOwner() {
  if (owner) owner->Release();
}

template <class... Ts>
bool Filter::CanWalk(const Pool<Ts>*... pools) const {
  if (!inOrder_) return false;
  if (packed_) return ((pools->owner_ == this) && ...);
  return followsPool_ && ((pools == included_[0] && pools->owner_ == nullptr) && ...);
}

template <class Call, class... Ts>
int Filter::Walk(const int* entities, int count, Call& call, Pool<Ts>&... pools) {
  // While nobody has left, no member's record can have moved either: a member loses a record
  // only after it is marked as leaving. That pass tests one thing, which the compiler can lift
  // out of the loop for a callback that only writes records, leaving a plain walk down the arrays
  // (tested after each step, so that the step's loads come first and may be lifted out too).
  int i = 0;
  if (count > 0 && inOrder_ && leavingCount_ == 0) {
    do {
      call(entities[i], pools.RecordAt(i)...);
      ++i;
    } while (i < count && leavingCount_ == 0);
  }
  for (; i < count && inOrder_; ++i) {
    if (leaving_[entities[i]]) continue;
    call(entities[i], pools.RecordAt(i)...);
  }
  return i;
}

template <class... Ts, class Fn>
void Filter::Each(Fn&& fn) {
  static_assert(sizeof...(Ts) > 0, "name the included types whose records fn takes");
  // Pools are found before the pass: a type seen for the first time creates its pool.
  std::tuple<Pool<Ts>*...> pools(&world_->GetPool<Ts>()...);
#ifndef NDEBUG
  std::apply([&](auto*... pool) {
    assert(((std::find(included_.begin(), included_.end(), pool) != included_.end()) && ...) &&
           "Each takes records of included types only");
  }, pools);
#endif
  const auto call = [&fn](int e, Ts&... records) {
    if constexpr (std::is_invocable_v<Fn&, int, Ts&...>) {
      fn(e, records...);
    } else {
      fn(records...);
    }
  };
  // The pass holds the filter locked, and the records still, until it ends (also by return).
  struct Pass {
    explicit Pass(ecs::Filter& f) : filter(f) {
      ++filter.lockCount_;
      filter.Hold();
    }
    ~Pass() {
      filter.Release();
      filter.Unlock();
    }
    ecs::Filter& filter;
  } pass(*this);
  const int* entities = dense_.data();  // stable: the dense array cannot change while locked
  const int count = static_cast<int>(dense_.size());
  int i = 0;
  if (std::apply([&](auto*... pool) { return CanWalk(pool...); }, pools)) {
    std::apply([&](auto*... pool) { i = Walk(entities, count, call, *pool...); }, pools);
  }
  // The rest of a pass in which a member's record moved (or every pass of a filter that cannot
  // walk) looks the records up.
  for (; i < count; ++i) {
    const int e = entities[i];
    if (leavingCount_ != 0 && leaving_[e]) continue;
    std::apply([&](auto*... pool) { call(e, pool->Get(e)...); }, pools);
  }
}

template <class T>
T& Pool<T>::Add(int e) {
  assert(world_->IsAlive(e) && "adding a component to a dead entity");
  if (Has(e)) {
    assert(false && "entity already has a component of this type");
    return Get(e);  // release builds: keep the existing record rather than corrupt the pool
  }
  world_->OnComponentAdding(e, typeIndex_);
  Insert(e);
  if constexpr (kIsTag) {
    world_->OnComponentAdded(e, typeIndex_);
    return tag_;
  } else {
    data_.emplace_back();
    // A packed filter that e enters moves the new record to its place.
    world_->OnComponentAdded(e, typeIndex_);
    return owner_ ? data_[sparse_[e]] : data_.back();
  }
}

template <class T>
void Pool<T>::Del(int e) {
  if (!Has(e)) return;
  world_->OnComponentRemoving(e, typeIndex_);
  RemoveRaw(e);
  world_->OnComponentRemoved(e, typeIndex_);  // may delete the entity
}

}  // namespace engine::ecs
