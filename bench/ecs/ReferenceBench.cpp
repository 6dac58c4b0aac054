// The operations of EcsBench.cpp on the reference entity framework (EnTT), in the same program so
// that both sides are measured in one run on the same machine state. Each benchmark here is named
// after its counterpart with "Reference" after "BM_"; compare their per_entity counters.

#include <benchmark/benchmark.h>

#include <entt/entity/registry.hpp>
#include <vector>

#include "EcsBenchRecords.h"

namespace {

using namespace ecsbench;

void BM_ReferenceCreateDeleteEntities(benchmark::State& state) {
  entt::registry registry;
  std::vector<entt::entity> entities(kEntities);
  for (auto _ : state) {
    for (auto& e : entities) e = registry.create();
    for (const auto e : entities) registry.destroy(e);
  }
  PerEntity(state);
}
BENCHMARK(BM_ReferenceCreateDeleteEntities)->Unit(benchmark::kMillisecond);

void BM_ReferenceCreateWithComponentDeleteEntities(benchmark::State& state) {
  entt::registry registry;
  std::vector<entt::entity> entities(kEntities);
  for (auto _ : state) {
    for (auto& e : entities) {
      e = registry.create();
      registry.emplace<Position>(e);
    }
    for (const auto e : entities) registry.destroy(e);
  }
  PerEntity(state);
}
BENCHMARK(BM_ReferenceCreateWithComponentDeleteEntities)->Unit(benchmark::kMillisecond);

// Entities that keep a Position, as in EcsBench.cpp.
struct PositionWorld {
  PositionWorld() : entities(kEntities) {
    for (auto& e : entities) {
      e = registry.create();
      registry.emplace<Position>(e);
    }
  }
  entt::registry registry;
  std::vector<entt::entity> entities;
};

// Only the case without filters has a counterpart: the reference keeps no live filters.
void BM_ReferenceAddRemoveComponent(benchmark::State& state) {
  PositionWorld w;
  for (auto _ : state) {
    for (const auto e : w.entities) w.registry.emplace<Velocity>(e).x = 1.0f;
    for (const auto e : w.entities) w.registry.remove<Velocity>(e);
  }
  PerEntity(state);
}
BENCHMARK(BM_ReferenceAddRemoveComponent)->Unit(benchmark::kMillisecond);

void BM_ReferenceAddComponent(benchmark::State& state) {
  PositionWorld w;
  for (auto _ : state) {
    for (const auto e : w.entities) w.registry.emplace<Velocity>(e).x = 1.0f;
    state.PauseTiming();
    for (const auto e : w.entities) w.registry.remove<Velocity>(e);
    state.ResumeTiming();
  }
  PerEntity(state);
}
BENCHMARK(BM_ReferenceAddComponent)->Unit(benchmark::kMillisecond);

void BM_ReferenceRemoveComponent(benchmark::State& state) {
  PositionWorld w;
  for (auto _ : state) {
    state.PauseTiming();
    for (const auto e : w.entities) w.registry.emplace<Velocity>(e).x = 1.0f;
    state.ResumeTiming();
    for (const auto e : w.entities) w.registry.remove<Velocity>(e);
  }
  PerEntity(state);
}
BENCHMARK(BM_ReferenceRemoveComponent)->Unit(benchmark::kMillisecond);

// The iteration world of EcsBench.cpp: all three record types, every tenth entity Frozen.
struct IterationWorld {
  IterationWorld() {
    for (int i = 0; i < kEntities; ++i) {
      const auto e = registry.create();
      registry.emplace<Position>(e) = Position{1.0f, 2.0f, 3.0f};
      registry.emplace<Velocity>(e) = Velocity{0.1f, 0.2f, 0.3f};
      registry.emplace<Health>(e).hp = 3;
      if (i % 10 == 0) registry.emplace<Frozen>(e);
    }
  }
  entt::registry registry;
};

constexpr int kNotFrozen = kEntities - kEntities / 10;

void BM_ReferenceIterateOneIncluded(benchmark::State& state) {
  IterationWorld w;
  auto view = w.registry.view<Position>(entt::exclude<Frozen>);
  for (auto _ : state) {
    for (const auto e : view) view.get<Position>(e).x += 1.0f;
    benchmark::ClobberMemory();
  }
  PerEntity(state, kNotFrozen);
}
BENCHMARK(BM_ReferenceIterateOneIncluded)->Unit(benchmark::kMillisecond);

// Entity by entity with a lookup, as the filter loop of EcsBench.cpp is written.
void BM_ReferenceIterateOneType(benchmark::State& state) {
  IterationWorld w;
  auto view = w.registry.view<Position>();
  for (auto _ : state) {
    for (const auto e : view) view.get<Position>(e).x += 1.0f;
    benchmark::ClobberMemory();
  }
  PerEntity(state);
}
BENCHMARK(BM_ReferenceIterateOneType)->Unit(benchmark::kMillisecond);

// The reference's quickest pass over one type, the counterpart of Pool::Each.
void BM_ReferenceIterateOneTypePool(benchmark::State& state) {
  IterationWorld w;
  auto view = w.registry.view<Position>();
  for (auto _ : state) {
    view.each([](Position& pos) { pos.x += 1.0f; });
    benchmark::ClobberMemory();
  }
  PerEntity(state);
}
BENCHMARK(BM_ReferenceIterateOneTypePool)->Unit(benchmark::kMillisecond);

void BM_ReferenceIterateTwoIncluded(benchmark::State& state) {
  IterationWorld w;
  auto view = w.registry.view<Position, Velocity>(entt::exclude<Frozen>);
  for (auto _ : state) {
    view.each([](Position& pos, const Velocity& vel) {
      pos.x += vel.x;
      pos.y += vel.y;
      pos.z += vel.z;
    });
    benchmark::ClobberMemory();
  }
  PerEntity(state, kNotFrozen);
}
BENCHMARK(BM_ReferenceIterateTwoIncluded)->Unit(benchmark::kMillisecond);

void BM_ReferenceIterateThreeIncluded(benchmark::State& state) {
  IterationWorld w;
  auto view = w.registry.view<Position, Velocity, Health>(entt::exclude<Frozen>);
  for (auto _ : state) {
    view.each([](Position& pos, const Velocity& vel, const Health& health) {
      pos.x += vel.x * static_cast<float>(health.hp);
    });
    benchmark::ClobberMemory();
  }
  PerEntity(state, kNotFrozen);
}
BENCHMARK(BM_ReferenceIterateThreeIncluded)->Unit(benchmark::kMillisecond);

}  // namespace
