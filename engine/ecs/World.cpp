/*
 * Keeps entity ids with their generations and updates the cached filters as entities gain and lose
 * components. Pool::Add and Pool::Del reach those updates through the world's inline hooks, which
 * handle leaving before the pool changes and entering after it. Deleting an entity goes straight
 * over the pools instead. RegisterFilter runs when a signature has no entry yet in this world;
 * later requests find its result in filterBySignature_.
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
    // A free id holds its next generation negated, so flipping the sign revives it: an id deleted
    // at generation 1 holds -2 and returns as 2, and a PackedEntity kept with 1 no longer unpacks.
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
  // One walk over the pools: each filter that includes a type of e lets it go before that record
  // does. A filter that is not being iterated holds exactly its matching entities, so membership
  // alone tells whether e is in it; a running pass only queues the leave.
  const int poolCount = static_cast<int>(pools_.size());
  // RemoveRaw is used below instead of Pool::Del, whose OnComponentRemoved would call DelEntity
  // again at zero components. The count ends the walk early: with components of types 0 and 3
  // alone, types from 4 on are not visited.
  for (int type = 0; data.componentsCount > 0 && type < poolCount; ++type) {
    SparseSet* pool = pools_[type].get();
    if (!pool || !pool->Has(e)) continue;
    for (ecs::Filter* filter : includedBy_[type]) filter->OnEntityDeleted(e);
    pool->RemoveRaw(e);
    --data.componentsCount;
  }
  // Adding 1 to INT_MAX would overflow, so the generation starts over at 1.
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
  // IsAlive comes first because it checks the range before packed.id is used as an index; a
  // default PackedEntity, with id -1, fails there and *e stays unwritten.
  if (!IsAlive(packed.id) || entities_[packed.id].gen != packed.gen) return false;
  *e = packed.id;
  return true;
}

void World::Destroy() {
  if (destroyed_) return;
#ifndef NDEBUG
  for (auto& filter : filters_) assert(!filter->IsLocked() && "destroying the world inside a pass over one of its filters");
#endif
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

// Must run before the pool changes, while Matches still sees the old components. Contains would
// not do for a locked filter, whose dense array keeps an entity that has already left until the
// pass ends.
void World::LeaveFilters(int e, const std::vector<ecs::Filter*>& filters) {
  for (ecs::Filter* filter : filters) {
    if (!filter->IsLocked()) {
      if (filter->Contains(e)) filter->Remove(e);  // outside a pass, members are the matches
    } else if (filter->Matches(e)) {
      filter->OnEntityLeft(e);
    }
  }
}

ecs::Filter& World::RegisterFilter(int signature, std::vector<SparseSet*> included, std::vector<SparseSet*> excluded,
                                   bool packed) {
  const auto byType = [](const SparseSet* a, const SparseSet* b) { return a->typeIndex_ < b->typeIndex_; };
  // Sorting and dropping repeats gives a set of types one form, so that the lists B, A, B and A, B
  // compare equal below and share a filter.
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
    if (filter->included_ == included && filter->excluded_ == excluded && filter->packed_ == packed)
      found = filter.get();

  if (!found && packed) {
    for (const SparseSet* pool : included)
      if (pool->owner_) {
        assert(false && "a pool can be owned by one packed filter only");
        packed = false;
      }
  }
  if (!found) {
    filters_.push_back(std::unique_ptr<ecs::Filter>(new ecs::Filter(*this, included, excluded, packed)));
    found = filters_.back().get();
    for (SparseSet* pool : included) includedBy_[pool->typeIndex_].push_back(found);
    for (SparseSet* pool : excluded) excludedBy_[pool->typeIndex_].push_back(found);
    if (found->packed_) {
      for (SparseSet* pool : included) {
        pool->owner_ = found;
        pool->walkers_.push_back(found);
      }
    } else if (found->followsPool_) {
      included[0]->walkers_.push_back(found);
    }
    // Fill from the smallest included pool, in its order: a member must be in all of them. A packed
    // filter lays its pools out afterwards, all at once.
    const SparseSet* smallest = *std::min_element(
        included.begin(), included.end(),
        [](const SparseSet* a, const SparseSet* b) { return a->GetCount() < b->GetCount(); });
    found->inOrder_ = !found->packed_;
    for (int e : smallest->GetEntities())
      if (found->Matches(e)) found->Insert(e);
    if (found->packed_) found->Repack();
  }
  // Signature indices are program-wide, so this world may meet index 7 first; the table then grows
  // to 8 entries, and CachedFilter takes the null ones as not registered yet.
  if (signature >= static_cast<int>(filterBySignature_.size())) filterBySignature_.resize(signature + 1, nullptr);
  filterBySignature_[signature] = found;
  return *found;
}

}  // namespace engine::ecs
