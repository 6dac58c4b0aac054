// Cost of one physics step in the two loads the game puts on it: a wall's
// worth of loose pieces falling through trigger volumes, and a burst of small
// fast bullets crossing thin shield triggers. Time is per step (one iteration).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

using namespace engine;

// Counts trigger entries, so that the callbacks are part of the cost.
struct Counter : BehaviourT<Counter> {
  static inline long entries = 0;
  void OnTriggerEnter(Collider&) override { ++entries; }
};

GameObject* Make(Scene& s, Vec3 pos) {
  GameObject* go = s.CreateGameObject("Object");
  go->transform().SetPosition(pos);
  return go;
}

// 500 dynamic boxes falling onto a floor through 100 static triggers.
std::unique_ptr<Scene> BoxesScene() {
  auto s = std::make_unique<Scene>("Boxes");
  s->Awaken();
  Make(*s, {0, -0.5f, 0})->AddComponent<BoxCollider>()->size = {60, 1, 60};
  for (int i = 0; i < 100; ++i) {
    GameObject* t = Make(*s, {-13.5f + 3.0f * (i % 10), 3, -13.5f + 3.0f * (i / 10)});
    auto* c = t->AddComponent<BoxCollider>();
    c->size = {2, 1, 2};
    c->isTrigger = true;
    t->AddComponent<Counter>();
  }
  for (int i = 0; i < 500; ++i) {
    int x = i % 10, z = (i / 10) % 10, y = i / 100;
    GameObject* b = Make(*s, {-13.5f + 3.0f * x, 6 + 1.5f * y, -13.5f + 3.0f * z});
    b->transform().SetEulerAngles({0, 13.0f * i, 0});
    b->AddComponent<Rigidbody>();
    b->AddComponent<BoxCollider>();
  }
  return s;
}

// 50 small fast spheres with continuous detection crossing 50 thin triggers.
struct Bullets {
  std::unique_ptr<Scene> scene;
  std::vector<Rigidbody*> bodies;
};

Bullets BulletsScene() {
  Bullets b;
  b.scene = std::make_unique<Scene>("Bullets");
  b.scene->Awaken();
  for (int i = 0; i < 50; ++i) {
    GameObject* shield = Make(*b.scene, {0, 1, 2.0f + 2.0f * i});
    auto* c = shield->AddComponent<BoxCollider>();
    c->size = {60, 2, 0.05f};
    c->isTrigger = true;
    shield->AddComponent<Counter>();
  }
  for (int i = 0; i < 50; ++i) {
    GameObject* go = Make(*b.scene, {-24.5f + i, 1, 0});
    auto* rb = go->AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->continuousDetection = true;
    go->AddComponent<SphereCollider>()->radius = 0.1f;
    go->AddComponent<Counter>();
    rb->SetVelocity({0, 0, 80});  // 1.6 units a step: a shield every step or so
    b.bodies.push_back(rb);
  }
  return b;
}

void BM_500BoxesOnFloorWith100Triggers(benchmark::State& state) {
  // One iteration is a whole episode of 250 steps (fall, land, settle) in a fresh scene; the time
  // reported is the mean of one step, so the figure does not depend on how many steps are run.
  constexpr int kSteps = 250;
  for (auto _ : state) {
    std::unique_ptr<Scene> s = BoxesScene();
    PhysicsWorld& world = s->Module<PhysicsWorld>();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i) world.FixedStep(*s, Time::fixedDeltaTime);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count() / kSteps);
  }
  state.counters["triggerEntriesPerEpisode"] =
      benchmark::Counter(static_cast<double>(Counter::entries) / static_cast<double>(state.iterations()));
  Counter::entries = 0;
}
BENCHMARK(BM_500BoxesOnFloorWith100Triggers)->UseManualTime()->Iterations(8)->Unit(benchmark::kMicrosecond);

void BM_50FastSpheresCrossing50Triggers(benchmark::State& state) {
  Bullets b = BulletsScene();
  PhysicsWorld& world = b.scene->Module<PhysicsWorld>();
  long before = Counter::entries;
  for (auto _ : state) {
    world.FixedStep(*b.scene, Time::fixedDeltaTime);
    // A bullet past the last shield starts again, as a new one from the turret would.
    for (Rigidbody* rb : b.bodies)
      if (rb->transform().position().z > 101) rb->transform().SetPosition({rb->transform().position().x, 1, 0});
  }
  state.counters["entriesPerStep"] =
      benchmark::Counter(static_cast<double>(Counter::entries - before) / static_cast<double>(state.iterations()));
  Counter::entries = 0;
}
BENCHMARK(BM_50FastSpheresCrossing50Triggers)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
