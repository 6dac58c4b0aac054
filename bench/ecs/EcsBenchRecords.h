#pragma once
// What both sides of the entity-framework comparison work on: the entity count, the record types
// and the per-entity counter.

#include <benchmark/benchmark.h>

namespace ecsbench {

constexpr int kEntities = 1'000'000;

struct Position {
  float x, y, z;
};
struct Velocity {
  float x, y, z;
};
struct Health {
  int hp;
};
struct Frozen {};  // a tag, excluded by the iteration benchmarks

// Reports time per entity handled; `count` entities are handled per benchmark iteration.
inline void PerEntity(benchmark::State& state, int count = kEntities) {
  state.counters["per_entity"] = benchmark::Counter(
      static_cast<double>(count),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace ecsbench
