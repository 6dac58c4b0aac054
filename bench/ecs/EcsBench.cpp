// Cost of the entity framework's basic operations on one million entities: the "per_entity"
// counter is the time per entity handled (printed as e.g. 7.3ns; lower is better).
// ReferenceBench.cpp, built when the reference framework's headers are found, times the same
// operations on it, in the same run, under the same names with "Reference" after "BM_".

#include <benchmark/benchmark.h>

#include "EcsBenchRecords.h"
#include "engine/ecs/World.h"

namespace {

using namespace engine::ecs;
using namespace ecsbench;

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

// Adding one component alone: entities that keep a Position gain a Velocity; the removal that
// makes the next round possible is not timed.
void BM_AddComponent(benchmark::State& state) {
  World world(kEntities);
  auto& positions = world.GetPool<Position>();
  auto& velocities = world.GetPool<Velocity>();
  for (int i = 0; i < kEntities; ++i) positions.Add(world.NewEntity());
  for (auto _ : state) {
    for (int e = 0; e < kEntities; ++e) velocities.Add(e).x = 1.0f;
    state.PauseTiming();
    for (int e = 0; e < kEntities; ++e) velocities.Del(e);
    state.ResumeTiming();
  }
  PerEntity(state);
}
BENCHMARK(BM_AddComponent)->Unit(benchmark::kMillisecond);

// Removing one component alone, the counterpart of BM_AddComponent.
void BM_RemoveComponent(benchmark::State& state) {
  World world(kEntities);
  auto& positions = world.GetPool<Position>();
  auto& velocities = world.GetPool<Velocity>();
  for (int i = 0; i < kEntities; ++i) positions.Add(world.NewEntity());
  for (auto _ : state) {
    state.PauseTiming();
    for (int e = 0; e < kEntities; ++e) velocities.Add(e).x = 1.0f;
    state.ResumeTiming();
    for (int e = 0; e < kEntities; ++e) velocities.Del(e);
  }
  PerEntity(state);
}
BENCHMARK(BM_RemoveComponent)->Unit(benchmark::kMillisecond);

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

// Every entity with a Position through a filter of that one type, as systems write it.
void BM_IterateOneType(benchmark::State& state) {
  IterationWorld w;
  auto& p = w.world.GetPool<Position>();
  auto& filter = w.world.Filter<Inc<Position>>();
  for (auto _ : state) {
    for (int e : filter) p.Get(e).x += 1.0f;
    benchmark::ClobberMemory();
  }
  PerEntity(state, filter.GetEntitiesCount());
}
BENCHMARK(BM_IterateOneType)->Unit(benchmark::kMillisecond);

// The same pass straight over the pool.
void BM_IterateOneTypePool(benchmark::State& state) {
  IterationWorld w;
  auto& p = w.world.GetPool<Position>();
  for (auto _ : state) {
    p.Each([](int, Position& pos) { pos.x += 1.0f; });
    benchmark::ClobberMemory();
  }
  PerEntity(state, p.GetCount());
}
BENCHMARK(BM_IterateOneTypePool)->Unit(benchmark::kMillisecond);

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
