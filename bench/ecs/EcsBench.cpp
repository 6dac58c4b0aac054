// Cost of the entity framework's basic operations on one million entities: the "per_entity"
// counter is the time per entity handled (printed as e.g. 7.3ns; lower is better).

#include <benchmark/benchmark.h>

#include "engine/ecs/World.h"

namespace {

using namespace engine::ecs;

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
void PerEntity(benchmark::State& state, int count = kEntities) {
  state.counters["per_entity"] = benchmark::Counter(
      static_cast<double>(count),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_CreateDeleteEntities(benchmark::State& state) {
  World world(kEntities);
  for (auto _ : state) {
    for (int i = 0; i < kEntities; ++i) world.NewEntity();
    for (int e = 0; e < kEntities; ++e) world.DelEntity(e);
  }
  PerEntity(state);
}
BENCHMARK(BM_CreateDeleteEntities)->Unit(benchmark::kMillisecond);

void BM_CreateWithComponentDeleteEntities(benchmark::State& state) {
  World world(kEntities);
  auto& positions = world.GetPool<Position>();
  for (auto _ : state) {
    for (int i = 0; i < kEntities; ++i) positions.Add(world.NewEntity());
    for (int e = 0; e < kEntities; ++e) world.DelEntity(e);
  }
  PerEntity(state);
}
BENCHMARK(BM_CreateWithComponentDeleteEntities)->Unit(benchmark::kMillisecond);

// Adds and then removes Velocity on entities that keep a Position; range(0) filters involve
// Velocity, so the incremental filter upkeep is part of the cost.
void BM_AddRemoveComponent(benchmark::State& state) {
  World world(kEntities);
  auto& positions = world.GetPool<Position>();
  auto& velocities = world.GetPool<Velocity>();
  for (int i = 0; i < kEntities; ++i) positions.Add(world.NewEntity());
  if (state.range(0) > 0) world.Filter<Inc<Position, Velocity>>();
  if (state.range(0) > 1) world.Filter<Inc<Position>, Exc<Velocity>>();
  for (auto _ : state) {
    for (int e = 0; e < kEntities; ++e) velocities.Add(e).x = 1.0f;
    for (int e = 0; e < kEntities; ++e) velocities.Del(e);
  }
  PerEntity(state);
}
BENCHMARK(BM_AddRemoveComponent)->ArgName("filters")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One million entities with all three record types; every tenth is Frozen and so excluded.
struct IterationWorld {
  IterationWorld() : world(kEntities) {
    auto& p = world.GetPool<Position>();
    auto& v = world.GetPool<Velocity>();
    auto& h = world.GetPool<Health>();
    auto& f = world.GetPool<Frozen>();
    for (int i = 0; i < kEntities; ++i) {
      const int e = world.NewEntity();
      p.Add(e) = {1.0f, 2.0f, 3.0f};
      v.Add(e) = {0.1f, 0.2f, 0.3f};
      h.Add(e).hp = 3;
      if (i % 10 == 0) f.Add(e);
    }
  }
  World world;
};

void BM_IterateOneIncluded(benchmark::State& state) {
  IterationWorld w;
  auto& p = w.world.GetPool<Position>();
  auto& filter = w.world.Filter<Inc<Position>, Exc<Frozen>>();
  for (auto _ : state) {
    for (int e : filter) p.Get(e).x += 1.0f;
    benchmark::ClobberMemory();
  }
  PerEntity(state, filter.GetEntitiesCount());
}
BENCHMARK(BM_IterateOneIncluded)->Unit(benchmark::kMillisecond);

void BM_IterateTwoIncluded(benchmark::State& state) {
  IterationWorld w;
  auto& p = w.world.GetPool<Position>();
  auto& v = w.world.GetPool<Velocity>();
  auto& filter = w.world.Filter<Inc<Position, Velocity>, Exc<Frozen>>();
  for (auto _ : state) {
    for (int e : filter) {
      Position& pos = p.Get(e);
      const Velocity& vel = v.Get(e);
      pos.x += vel.x;
      pos.y += vel.y;
      pos.z += vel.z;
    }
    benchmark::ClobberMemory();
  }
  PerEntity(state, filter.GetEntitiesCount());
}
BENCHMARK(BM_IterateTwoIncluded)->Unit(benchmark::kMillisecond);

void BM_IterateThreeIncluded(benchmark::State& state) {
  IterationWorld w;
  auto& p = w.world.GetPool<Position>();
  auto& v = w.world.GetPool<Velocity>();
  auto& h = w.world.GetPool<Health>();
  auto& filter = w.world.Filter<Inc<Position, Velocity, Health>, Exc<Frozen>>();
  for (auto _ : state) {
    for (int e : filter) {
      Position& pos = p.Get(e);
      const Velocity& vel = v.Get(e);
      pos.x += vel.x * static_cast<float>(h.Get(e).hp);
    }
    benchmark::ClobberMemory();
  }
  PerEntity(state, filter.GetEntitiesCount());
}
BENCHMARK(BM_IterateThreeIncluded)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
