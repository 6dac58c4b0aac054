/*
 * Tracks which entity ids are alive and keeps the filters in step with the pools. Pool Add and Del
 * call the world around each storage change: filters about to lose the entity are told before it,
 * filters gaining it after, because Matches reads the pools as they stand. Deletion, asked for or
 * caused by losing the last component, ends in DelEntity, which moves the generation on and
 * recycles the id.
 */
#include "engine/ecs/World.h"

#include <algorithm>
#include <climits>

namespace engine::ecs {

World::World(int entityCapacity) {
  entities_.reserve(entityCapacity);
  recycled_.reserve(entityCapacity);
}

World::~World() {
  if (!destroyed_) Destroy();
}

int World::NewEntity() {
  assert(!destroyed_ && "world is destroyed");
  int e;
  if (!recycled_.empty()) {
    e = recycled_.back();
    recycled_.pop_back();
    // A deleted slot holds its next generation negated: 1 became -2 on deletion and turns into 2
    // here, so a PackedEntity made with 1 no longer unpacks.
    entities_[e].gen = -entities_[e].gen;
  } else {
    e = static_cast<int>(entities_.size());
    entities_.push_back({1, 0});
  }
  ++aliveCount_;
  return e;
}

void World::DelEntity(int e) {
  if (!IsAlive(e)) return;
  EntityData& data = entities_[e];
  // An entity that lost its last component through Pool::Del arrives with a count of 0, having
  // already left its filters.
  if (data.componentsCount > 0) {
    // First take the entity out of every filter it is in, while all its components are still
    // there, so that removing them one by one cannot make it look like a member of a filter
    // that excludes one of them.
    int seen = 0;
    for (auto& pool : pools_) {
      if (!pool || !pool->Has(e)) continue;
      // A filter with two included types is reached twice; OnEntityLeft tolerates the repeat.
      for (ecs::Filter* filter : includedBy_[pool->typeIndex_])
        if (filter->Matches(e)) filter->OnEntityLeft(e);
      if (++seen == data.componentsCount) break;
    }
    for (auto& pool : pools_) {
      if (!pool || !pool->Has(e)) continue;
      pool->RemoveRaw(e);
      if (--data.componentsCount == 0) break;
    }
  }
  data.componentsCount = 0;
  // After INT_MAX the generation restarts at 1, as adding one would overflow.
  data.gen = data.gen == INT_MAX ? -1 : -(data.gen + 1);
  recycled_.push_back(e);
  --aliveCount_;
}

void World::DelEntity(PackedEntity packed) {
  int e;
  if (Unpack(packed, &e)) DelEntity(e);
}

int World::GetComponentsCount(int e) const {
  assert(IsAlive(e));
  return entities_[e].componentsCount;
}

PackedEntity World::Pack(int e) const {
  assert(IsAlive(e) && "packing a dead entity");
  return {e, entities_[e].gen};
}

bool World::Unpack(PackedEntity packed, int* e) const {
  if (!IsAlive(packed.id) || entities_[packed.id].gen != packed.gen) return false;
  *e = packed.id;
  return true;
}

void World::Destroy() {
  if (destroyed_) return;
#ifndef NDEBUG
  for (auto& filter : filters_) assert(!filter->IsLocked() && "destroying the world inside a pass over one of its filters");
#endif
  // Runs before the clearing below because DelEntity still needs the pools and filters.
  for (int e = static_cast<int>(entities_.size()) - 1; e >= 0; --e) DelEntity(e);
  filterBySignature_.clear();
  filters_.clear();
  includedBy_.clear();
  excludedBy_.clear();
  pools_.clear();
  entities_.clear();
  recycled_.clear();
  destroyed_ = true;
}

// Grows the three tables together, so a type that has a pool can index both filter lists
// unchecked. A new pool slot stays null until GetPool fills it.
void World::EnsureTypeSlot(int type) {
  if (type < static_cast<int>(pools_.size())) return;
  pools_.resize(type + 1);
  includedBy_.resize(type + 1);
  excludedBy_.resize(type + 1);
}

void World::EnterFilters(int e, const std::vector<ecs::Filter*>& filters) {
  for (ecs::Filter* filter : filters)
    if (filter->Matches(e)) filter->OnEntityEntered(e);
}

// Must run before the pool changes: once an excluded component is in, Matches is false and the
// filter would keep a stale member.
void World::LeaveFilters(int e, const std::vector<ecs::Filter*>& filters) {
  for (ecs::Filter* filter : filters)
    if (filter->Matches(e)) filter->OnEntityLeft(e);
}

ecs::Filter& World::RegisterFilter(int signature, std::vector<const SparseSet*> included,
                                   std::vector<const SparseSet*> excluded) {
  const auto byType = [](const SparseSet* a, const SparseSet* b) { return a->typeIndex_ < b->typeIndex_; };
  // Sorted and without duplicates, Inc<A, B> and Inc<B, A> compare equal below and share one
  // filter despite their different signatures.
  std::sort(included.begin(), included.end(), byType);
  std::sort(excluded.begin(), excluded.end(), byType);
  included.erase(std::unique(included.begin(), included.end()), included.end());
  excluded.erase(std::unique(excluded.begin(), excluded.end()), excluded.end());
#ifndef NDEBUG
  for (const SparseSet* pool : included)
    assert(!std::binary_search(excluded.begin(), excluded.end(), pool, byType) &&
           "a type cannot be both included and excluded");
#endif

  ecs::Filter* found = nullptr;
  for (auto& filter : filters_)
    if (filter->included_ == included && filter->excluded_ == excluded) found = filter.get();

  if (!found) {
    filters_.push_back(std::unique_ptr<ecs::Filter>(new ecs::Filter(included, excluded)));
    found = filters_.back().get();
    for (const SparseSet* pool : included) includedBy_[pool->typeIndex_].push_back(found);
    for (const SparseSet* pool : excluded) excludedBy_[pool->typeIndex_].push_back(found);
    // Fill from the smallest included pool: a member must be in all of them.
    const SparseSet* smallest = *std::min_element(
        included.begin(), included.end(),
        [](const SparseSet* a, const SparseSet* b) { return a->GetCount() < b->GetCount(); });
    // Inserts directly, since no pass can be running over a filter just made.
    for (int e : smallest->GetEntities())
      if (found->Matches(e)) found->Insert(e);
  }
  // Signature indices are program-wide, so this world may skip some; the gaps stay null and count
  // as not cached.
  if (signature >= static_cast<int>(filterBySignature_.size())) filterBySignature_.resize(signature + 1, nullptr);
  filterBySignature_[signature] = found;
  return *found;
}

}  // namespace engine::ecs
