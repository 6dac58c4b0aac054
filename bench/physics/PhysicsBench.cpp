// Cost of one physics step in the loads the game puts on it: a wall's worth of
// loose pieces falling through trigger volumes, a burst of small fast bullets
// crossing thin shield triggers, and a kinematic runner (a trigger around its
// own bone bodies, shields on holders) moving along a course. Time is per step
// (one iteration).
//
// Each scene is also built in raw Bullet, as a hand-written program would set it
// up (the same solver settings, trigger overlaps read from the manifolds each
// step), so the wrapper's overhead reads off the two figures of one run.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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
  // One count shared by every scene and benchmark in the program. Each benchmark that reads it
  // sets it back to zero at its end, so the next one starts from nothing.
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
  // The floor is one unit thick and centred at y = -0.5, so its top lies at y = 0.
  Make(*s, {0, -0.5f, 0})->AddComponent<BoxCollider>()->size = {60, 1, 60};
  for (int i = 0; i < 100; ++i) {
    // The pads form a 10 by 10 grid, 3 units apart, from -13.5 to 13.5 on x and z. The boxes below
    // use the same columns, so each one starts right above a pad.
    GameObject* t = Make(*s, {-13.5f + 3.0f * (i % 10), 3, -13.5f + 3.0f * (i / 10)});
    auto* c = t->AddComponent<BoxCollider>();
    c->size = {2, 1, 2};
    c->isTrigger = true;
    t->AddComponent<Counter>();
  }
  for (int i = 0; i < 500; ++i) {
    // Splits the index into a column and one of five layers: i = 237 gives x = 7, z = 3, y = 2,
    // which places the box at (7.5, 9, -4.5).
    int x = i % 10, z = (i / 10) % 10, y = i / 100;
    GameObject* b = Make(*s, {-13.5f + 3.0f * x, 6 + 1.5f * y, -13.5f + 3.0f * z});
    // The turn grows with the index, so boxes do not land face on face. Neighbours in a column
    // differ by 100 * 13 = 1300 degrees, which for a square outline is a twist of 40 degrees.
    b->transform().SetEulerAngles({0, 13.0f * i, 0});
    b->AddComponent<Rigidbody>();
    b->AddComponent<BoxCollider>();
  }
  return s;
}

// 50 small fast spheres with continuous detection crossing 50 thin triggers.
struct Bullets {
  std::unique_ptr<Scene> scene;
  // Raw pointers to components of objects in the scene above, to be used only while that scene
  // lives.
  std::vector<Rigidbody*> bodies;
};

Bullets BulletsScene() {
  Bullets b;
  b.scene = std::make_unique<Scene>("Bullets");
  b.scene->Awaken();
  for (int i = 0; i < 50; ++i) {
    GameObject* shield = Make(*b.scene, {0, 1, 2.0f + 2.0f * i});
    auto* c = shield->AddComponent<BoxCollider>();
    // A plate 0.05 thick and a sphere 0.2 across touch only while their centres are within 0.125
    // along z. Stepping 1.6 units against a spacing of 2, the places where a sphere stops repeat
    // every 8 units (1.6, 3.2, 4.8, 6.4, 8) and touch one plate in four. The other three are found
    // only by looking along the path between stops.
    c->size = {60, 2, 0.05f};
    c->isTrigger = true;
    shield->AddComponent<Counter>();
  }
  for (int i = 0; i < 50; ++i) {
    // The spheres start one unit apart on x with a radius of 0.1, and fly parallel without
    // gravity, so they do not meet one another.
    GameObject* go = Make(*b.scene, {-24.5f + i, 1, 0});
    auto* rb = go->AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->continuousDetection = true;
    go->AddComponent<SphereCollider>()->radius = 0.1f;
    // The plates carry a Counter as well, so a crossing can be counted from both sides.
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
    // Building the scene, and destroying it at the end of the iteration, stay outside the clock
    // readings below. That is why the benchmark reports its own time.
    std::unique_ptr<Scene> s = BoxesScene();
    PhysicsWorld& world = s->Module<PhysicsWorld>();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i) world.FixedStep(*s, Time::fixedDeltaTime);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count() / kSteps);
  }
  // No earlier value is subtracted here, so the figure relies on the count being zero on entry.
  // The qualified benchmark::Counter is the library's type, not the component declared above.
  state.counters["triggerEntriesPerEpisode"] =
      benchmark::Counter(static_cast<double>(Counter::entries) / static_cast<double>(state.iterations()));
  Counter::entries = 0;
}
// The iteration count is fixed because the reported time is that of one step while an iteration
// runs 250. A count chosen from the reported time would make the run about 250 times longer than
// intended.
BENCHMARK(BM_500BoxesOnFloorWith100Triggers)->UseManualTime()->Iterations(8)->Unit(benchmark::kMicrosecond);

void BM_50FastSpheresCrossing50Triggers(benchmark::State& state) {
  Bullets b = BulletsScene();
  PhysicsWorld& world = b.scene->Module<PhysicsWorld>();
  // The scene lives through all iterations of this call, so the entries are taken as a difference
  // and divided by the number of steps.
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

// ---------------------------------------------------------------- the runner on its course

constexpr int kCourseBoxes = 200;
// At 7.5 units apart, from z = 4 to z = 296.5, the gates span nearly the whole course.
constexpr int kCourseTriggers = 40;
constexpr int kBones = 7;
constexpr int kShields = 4;
constexpr int kDebris = 30;
constexpr float kRunPerStep = 0.2f;
constexpr long kDebrisEvery = 200;  // steps between two drops of the debris
// The course is 300 units long, so at 0.2 units a step one lap takes about 1500 steps.
constexpr float kCourseEnd = 1.5f * kCourseBoxes;

// Even boxes stand on the left and odd ones on the right. Their inner faces are at x = 2.5 and
// -2.5, while the turning shields reach about 1.6 from the centre, so the runner passes between
// the rows without touching them.
Vec3 CourseBoxPos(int i) { return {i % 2 ? 3.0f : -3.0f, 0.5f, 1.5f * i}; }
Vec3 CourseTriggerPos(int i) { return {0, 1, 7.5f * i + 4}; }
// The pose depends on the bone and the step number alone, so the wrapper scene and the raw one
// move alike. Bone 4 has x = 0 and a height of 0.3 + 1.0 = 1.3, give or take the 0.05 swing.
// Callers subtract 1 from the height to get the offset from the runner's origin.
Vec3 BoneLocal(int k, long step) {
  return {0.25f * static_cast<float>(k % 3 - 1), 0.3f + 0.25f * k + 0.05f * std::sin(0.1f * step + k), 0};
}
// Spreads the shields evenly on a circle of radius 1.2; with four of them, k = 1 lies at (0, 0,
// 1.2). Only the place is given here: the facing comes from the holder's turn.
Vec3 ShieldLocal(int k) {
  const float a = 6.2831853f * k / kShields;
  return {1.2f * std::cos(a), 0, 1.2f * std::sin(a)};
}
Vec3 DebrisPos(int i) { return {2.0f + 0.7f * (i % 3), 3 + 1.1f * (i / 9), 20.0f + 0.7f * ((i / 3) % 3)}; }
// The angle is never wrapped; 120 steps make a full turn.
float HolderAngle(long step) { return 3.0f * static_cast<float>(step); }  // degrees about y

struct Runner {
  std::unique_ptr<Scene> scene;
  Transform* runner = nullptr;
  // The shields are not kept here, because turning a holder carries its child shield along. These
  // pointers, like the others, are good only as long as the scene.
  std::vector<Transform*> bones, holders;
  std::vector<Rigidbody*> debris;
  long step = 0;
};

Runner RunnerScene() {
  Runner r;
  r.scene = std::make_unique<Scene>("Runner");
  Scene& s = *r.scene;
  s.Awaken();
  // The floor runs from z = -10 to z = 310, so both ends of the course have ground to spare.
  Make(s, {0, -0.5f, 150})->AddComponent<BoxCollider>()->size = {40, 1, 320};
  for (int i = 0; i < kCourseBoxes; ++i) Make(s, CourseBoxPos(i))->AddComponent<BoxCollider>();
  for (int i = 0; i < kCourseTriggers; ++i) {
    GameObject* t = Make(s, CourseTriggerPos(i));
    auto* c = t->AddComponent<BoxCollider>();
    c->size = {4, 2, 0.5f};
    c->isTrigger = true;
    t->AddComponent<Counter>();
  }
  GameObject* runner = Make(s, {0, 1.2f, 0});
  runner->AddComponent<Rigidbody>()->isKinematic = true;
  auto* capsule = runner->AddComponent<CapsuleCollider>();
  capsule->radius = 0.5f;
  // This height includes the round caps. Bullet's own capsule takes the length between the cap
  // centres, so the raw scene passes 1 for the same shape: 1 + 2 * 0.5 = 2.
  capsule->height = 2;
  capsule->isTrigger = true;
  runner->AddComponent<Counter>();
  r.runner = &runner->transform();
  for (int k = 0; k < kBones; ++k) {
    GameObject* bone = s.CreateGameObject("Bone", r.runner);
    bone->transform().SetLocalPosition(BoneLocal(k, 0) - Vec3{0, 1, 0});
    bone->AddComponent<Rigidbody>()->isKinematic = true;
    bone->AddComponent<BoxCollider>()->size = {0.2f, 0.3f, 0.2f};
    r.bones.push_back(&bone->transform());
  }
  for (int k = 0; k < kShields; ++k) {
    // The holder sits at the runner's origin and has a body but no collider. It is the pivot that
    // swings its shield around the runner.
    GameObject* holder = s.CreateGameObject("Holder", r.runner);
    holder->AddComponent<Rigidbody>()->isKinematic = true;
    GameObject* shield = s.CreateGameObject("Shield", &holder->transform());
    shield->transform().SetLocalPosition(ShieldLocal(k));
    shield->AddComponent<Rigidbody>()->isKinematic = true;
    auto* c = shield->AddComponent<BoxCollider>();
    c->size = {0.8f, 1.2f, 0.1f};
    c->isTrigger = true;
    shield->AddComponent<Counter>();
    r.holders.push_back(&holder->transform());
  }
  for (int i = 0; i < kDebris; ++i) {
    GameObject* d = Make(s, DebrisPos(i));
    r.debris.push_back(d->AddComponent<Rigidbody>());
    d->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
  }
  return r;
}

// Moves everything that is driven by hand to its pose for the next step, so it has to run before
// FixedStep. The raw runner loop follows the same sequence, from the step count to the debris
// drop, and the two must be changed together.
void AdvanceRunner(Runner& r) {
  ++r.step;
  Vec3 p = r.runner->position() + Vec3{0, 0, kRunPerStep};
  // The runner jumps straight back to the start, so a benchmark can run for any number of steps.
  if (p.z > kCourseEnd) p.z = 0;
  r.runner->SetPosition(p);
  for (int k = 0; k < kBones; ++k) r.bones[k]->SetLocalPosition(BoneLocal(k, r.step) - Vec3{0, 1, 0});
  for (Transform* h : r.holders) h->SetLocalEulerAngles({0, HolderAngle(r.step), 0});
  if (r.step % kDebrisEvery == 0)
    for (int i = 0; i < kDebris; ++i) {
      r.debris[i]->transform().SetPosition(DebrisPos(i));
      // Moving a piece does not stop it. Without clearing both velocities it would begin the new
      // drop with the speed and spin left from the last one.
      r.debris[i]->SetVelocity({});
      r.debris[i]->SetAngularVelocity({});
    }
}

void BM_RunnerWithBonesAndShields(benchmark::State& state) {
  Runner r = RunnerScene();
  PhysicsWorld& world = r.scene->Module<PhysicsWorld>();
  long before = Counter::entries;
  for (auto _ : state) {
    AdvanceRunner(r);
    world.FixedStep(*r.scene, Time::fixedDeltaTime);
  }
  state.counters["entriesPerStep"] =
      benchmark::Counter(static_cast<double>(Counter::entries - before) / static_cast<double>(state.iterations()));
  Counter::entries = 0;
}
BENCHMARK(BM_RunnerWithBonesAndShields)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- the same scenes in raw Bullet

// Collision groups of the raw scenes; the masks say by hand which pairs a program needs.
enum : int {
  // Each value is one bit. Bullet tests a pair only if each object's mask contains the other's
  // group, so leaving a group out on one side is enough to drop the pair.
  kStatic = 1,
  kStaticTrigger = 2,
  kDynamic = 4,
  kRunnerTrigger = 8,
  kBone = 16,
  kShield = 32,
  kAll = -1,
};

// Owns a whole Bullet world. Members are destroyed in reverse order, so the objects go before
// their shapes and the world goes before the solver, broadphase and dispatcher it points to. Keep
// the declarations in this order.
struct RawWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  long overlaps = 0;  // trigger manifolds with a point inside, summed over steps

  RawWorld() {
    world.setGravity(btVector3(0, -9.81f, 0));
    btContactSolverInfo& info = world.getSolverInfo();
    info.m_numIterations = 10;
    info.m_solverMode = SOLVER_USE_WARMSTARTING | SOLVER_SIMD;
    // Penetration is corrected apart from the real velocities, so pushing bodies out of each other
    // does not add bounce.
    info.m_splitImpulse = 1;
    // Only active objects get their bounds refreshed each step. This is why Fixed puts its objects
    // to sleep and Moving forbids sleep: a moved object that slept would keep its old bounds and
    // miss its pairs.
    world.setForceUpdateAllAabbs(false);
  }
  ~RawWorld() {
    // The objects vector is destroyed before the world, so everything must leave the world here
    // first. Rigid bodies need their own removal call, as the world also lists them for
    // simulation; upcast gives null for plain collision objects.
    for (auto& o : objects) {
      if (auto* b = btRigidBody::upcast(o.get())) world.removeRigidBody(b);
      else world.removeCollisionObject(o.get());
    }
  }
  // Takes half extents, where the wrapper's collider size is the full width. The margin is a fifth
  // of the thinnest half extent, at most 0.04: a plate of half thickness 0.025 gets 0.005, a unit
  // cube the full 0.04.
  btCollisionShape* Box(btVector3 half) {
    shapes.push_back(std::make_unique<btBoxShape>(half));
    shapes.back()->setMargin(std::min(0.04f, 0.2f * half[half.minAxis()]));
    return shapes.back().get();
  }
  // Takes ownership of a shape made with new and hands the same pointer back for use.
  btCollisionShape* Keep(btCollisionShape* s) {
    shapes.emplace_back(s);
    return s;
  }
  btCollisionObject* Fixed(btCollisionShape* shape, btVector3 pos, bool trigger, int group, int mask) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shape);
    // The place is set before the object is added, because adding computes the bounds and a
    // sleeping object does not get them refreshed afterwards.
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), pos));
    o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                         (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    o->setFriction(0.5f);
    world.addCollisionObject(o.get(), group, mask);
    o->forceActivationState(ISLAND_SLEEPING);
    objects.push_back(std::move(o));
    return objects.back().get();
  }
  btCollisionObject* Moving(btCollisionShape* shape, btVector3 pos, int group, int mask) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shape);
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), pos));
    // Without contact response the object still produces manifolds, which is how Step sees its
    // overlaps, but it pushes nothing.
    o->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    world.addCollisionObject(o.get(), group, mask);
    o->forceActivationState(DISABLE_DEACTIVATION);
    objects.push_back(std::move(o));
    return objects.back().get();
  }
  // A mass of zero makes a kinematic body that the caller places by hand; a positive mass makes a
  // simulated one. There is no motion state, so poses are read from and written to the body
  // itself.
  btRigidBody* Body(btCollisionShape* shape, btVector3 pos, float mass, int group, int mask) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), pos);
    info.m_friction = 0.5f;
    auto b = std::make_unique<btRigidBody>(info);
    btRigidBody* raw = b.get();
    raw->setSleepingThresholds(0.1f, 0.1f);
    if (mass == 0) {
      raw->setCollisionFlags(raw->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      // A later setActivationState does not override this state, so the body stays active even
      // though adding a massless body asks for sleep.
      raw->setActivationState(DISABLE_DEACTIVATION);
    }
    world.addRigidBody(raw, group, mask);
    objects.push_back(std::move(b));
    return raw;
  }
  void Step() {
    // With zero substeps Bullet advances by exactly the time given, in a single step, instead of
    // collecting time and interpolating.
    world.stepSimulation(Time::fixedDeltaTime, 0, Time::fixedDeltaTime);
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      // A pair of two solid objects is an ordinary contact, such as a box on the floor, and is not
      // counted.
      if (m->getBody0()->hasContactResponse() && m->getBody1()->hasContactResponse()) continue;
      // A manifold can exist while the shapes are merely close, so a point must have a distance of
      // zero or less. One such point is enough, and the manifold counts once per step. An overlap
      // lasting three steps therefore adds three, unlike Counter, which counts entries.
      for (int k = 0; k < m->getNumContacts(); ++k)
        if (m->getContactPoint(k).getDistance() <= 0) {
          ++overlaps;
          break;
        }
    }
  }
};

void BM_Raw500BoxesOnFloorWith100Triggers(benchmark::State& state) {
  constexpr int kSteps = 250;
  for (auto _ : state) {
    RawWorld w;
    w.Fixed(w.Box({30, 0.5f, 30}), {0, -0.5f, 0}, false, kStatic, kDynamic);
    btCollisionShape* pad = w.Box({1, 0.5f, 1});
    for (int i = 0; i < 100; ++i)
      w.Fixed(pad, {-13.5f + 3.0f * (i % 10), 3, -13.5f + 3.0f * (i / 10)}, true, kStaticTrigger, kDynamic);
    btCollisionShape* box = w.Box({0.5f, 0.5f, 0.5f});
    for (int i = 0; i < 500; ++i) {
      int x = i % 10, z = (i / 10) % 10, y = i / 100;
      btRigidBody* b = w.Body(box, {-13.5f + 3.0f * x, 6 + 1.5f * y, -13.5f + 3.0f * z}, 1, kDynamic, kAll);
      btTransform t = b->getWorldTransform();
      t.setRotation(btQuaternion(btVector3(0, 1, 0), 13.0f * i * SIMD_RADS_PER_DEG));
      b->setCenterOfMassTransform(t);
      // Bullet scales the spin by (1 - d)^dt each step. This solves for the d that makes the
      // factor 1 / (1 + 0.05 * dt): with dt = 0.02 the factor is about 0.9990 and d about 0.049.
      b->setDamping(0, 1.0f - std::pow(1.0f / (1.0f + 0.05f * Time::fixedDeltaTime), 1.0f / Time::fixedDeltaTime));
    }
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i) w.Step();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count() / kSteps);
    benchmark::DoNotOptimize(w.overlaps);
  }
}
BENCHMARK(BM_Raw500BoxesOnFloorWith100Triggers)->UseManualTime()->Iterations(8)->Unit(benchmark::kMicrosecond);

// Every trigger a swept sphere passes, as a program must look for them: Bullet's own sweep stops a
// fast body at solids only.
struct RawSweep : btCollisionWorld::ConvexResultCallback {
  long hits = 0;
  // Replaces the usual group and mask test: only objects without contact response pass, so the
  // sweep ignores all spheres, including the one being swept.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return !static_cast<btCollisionObject*>(proxy->m_clientObject)->hasContactResponse();
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult&, bool) override {
    ++hits;
    // The closest fraction is left as it was, so a hit does not shorten the sweep and the triggers
    // behind it are reported too.
    return m_closestHitFraction;
  }
};

// With sweep, the raw program finds the thin triggers that the wrapper finds; without, it misses
// those a sphere jumps in one step.
void RawFastSpheres(benchmark::State& state, bool sweep) {
  RawWorld w;
  btCollisionShape* plate = w.Box({30, 1, 0.025f});
  for (int i = 0; i < 50; ++i) w.Fixed(plate, {0, 1, 2.0f + 2.0f * i}, true, kStaticTrigger, kDynamic);
  auto* sphere = static_cast<btSphereShape*>(w.Keep(new btSphereShape(0.1f)));
  std::vector<btRigidBody*> bodies;
  std::vector<btTransform> before(50);
  for (int i = 0; i < 50; ++i) {
    btRigidBody* b = w.Body(sphere, {-24.5f + i, 1, 0}, 1, kDynamic, kAll);
    // Body has already added the sphere to the world, which gave it the world's gravity. The flag
    // keeps the world from setting it again, and the next call clears what was set.
    b->setFlags(BT_DISABLE_WORLD_GRAVITY);
    b->setGravity(btVector3(0, 0, 0));
    // Continuous handling starts once a step moves the body more than 0.1, which 1.6 units a step
    // clearly does. The swept radius of 0.08 stays inside the real 0.1.
    b->setCcdMotionThreshold(0.1f);
    b->setCcdSweptSphereRadius(0.08f);
    b->setLinearVelocity(btVector3(0, 0, 80));
    bodies.push_back(b);
  }
  long hits = 0;
  for (auto _ : state) {
    // Taken after any wrap of the previous iteration, so each sweep covers just the movement of
    // this step.
    for (size_t i = 0; i < bodies.size(); ++i) before[i] = bodies[i]->getWorldTransform();
    w.Step();
    for (size_t i = 0; i < bodies.size(); ++i) {
      btRigidBody* b = bodies[i];
      const btTransform& after = b->getWorldTransform();
      // Compares squared lengths and skips spheres that moved less than their radius. The sweep
      // comes before the wrap below, or it would run back along the whole row of plates.
      if (sweep && (after.getOrigin() - before[i].getOrigin()).length2() >= 0.1f * 0.1f) {
        RawSweep cb;
        w.world.convexSweepTest(sphere, before[i], after, cb, 0);
        hits += cb.hits;
      }
      if (after.getOrigin().z() > 101) {
        btTransform t = after;
        t.getOrigin().setZ(0);
        // Changes only the place; the sphere keeps its speed of 80 and flies on.
        b->setCenterOfMassTransform(t);
      }
    }
  }
  benchmark::DoNotOptimize(w.overlaps);
  benchmark::DoNotOptimize(hits);
}

void BM_Raw50FastSpheresCrossing50Triggers(benchmark::State& state) { RawFastSpheres(state, false); }
BENCHMARK(BM_Raw50FastSpheresCrossing50Triggers)->Unit(benchmark::kMicrosecond);

void BM_Raw50FastSpheresCrossing50TriggersWithSweep(benchmark::State& state) { RawFastSpheres(state, true); }
BENCHMARK(BM_Raw50FastSpheresCrossing50TriggersWithSweep)->Unit(benchmark::kMicrosecond);

void BM_RawRunnerWithBonesAndShields(benchmark::State& state) {
  RawWorld w;
  w.Fixed(w.Box({20, 0.5f, 160}), {0, -0.5f, 150}, false, kStatic, kDynamic | kRunnerTrigger | kShield);
  btCollisionShape* cube = w.Box({0.5f, 0.5f, 0.5f});
  for (int i = 0; i < kCourseBoxes; ++i) {
    Vec3 p = CourseBoxPos(i);
    w.Fixed(cube, {p.x, p.y, p.z}, false, kStatic, kDynamic | kRunnerTrigger | kShield);
  }
  btCollisionShape* gate = w.Box({2, 1, 0.25f});
  for (int i = 0; i < kCourseTriggers; ++i) {
    Vec3 p = CourseTriggerPos(i);
    w.Fixed(gate, {p.x, p.y, p.z}, true, kStaticTrigger, kDynamic | kRunnerTrigger | kBone | kShield);
  }
  // Only what a program needs: no objects for the holders, and masks keep the runner's own parts apart.
  btCollisionObject* capsule = w.Moving(w.Keep(new btCapsuleShape(0.5f, 1)), {0, 1.2f, 0}, kRunnerTrigger,
                                        kStatic | kStaticTrigger | kDynamic);
  btCollisionShape* boneShape = w.Box({0.1f, 0.15f, 0.1f});
  std::vector<btRigidBody*> bones;
  // The bones start at the origin and get their real poses in the loop before the first step.
  // Their mask leaves out the solid course, the capsule and the shields.
  for (int k = 0; k < kBones; ++k) bones.push_back(w.Body(boneShape, {0, 0, 0}, 0, kBone, kStaticTrigger | kDynamic));
  btCollisionShape* shieldShape = w.Box({0.4f, 0.6f, 0.05f});
  std::vector<btCollisionObject*> shields;
  for (int k = 0; k < kShields; ++k)
    shields.push_back(w.Moving(shieldShape, {0, 0, 0}, kShield, kStatic | kStaticTrigger | kDynamic));
  btCollisionShape* piece = w.Box({0.25f, 0.25f, 0.25f});
  std::vector<btRigidBody*> debris;
  for (int i = 0; i < kDebris; ++i) {
    Vec3 p = DebrisPos(i);
    debris.push_back(w.Body(piece, {p.x, p.y, p.z}, 1, kDynamic, kAll));
    debris.back()->setDamping(0, 1.0f - std::pow(1.0f / (1.0f + 0.05f * Time::fixedDeltaTime), 1.0f / Time::fixedDeltaTime));
  }
  long step = 0;
  float z = 0;
  for (auto _ : state) {
    ++step;
    z += kRunPerStep;
    if (z > kCourseEnd) z = 0;
    // There is no object hierarchy here, so the poses of bones and shields are worked out from
    // this point by hand.
    const btVector3 root(0, 1.2f, z);
    capsule->setWorldTransform(btTransform(btQuaternion::getIdentity(), root));
    for (int k = 0; k < kBones; ++k) {
      Vec3 l = BoneLocal(k, step) - Vec3{0, 1, 0};
      bones[k]->setWorldTransform(btTransform(btQuaternion::getIdentity(), root + btVector3(l.x, l.y, l.z)));
    }
    const btQuaternion spin(btVector3(0, 1, 0), HolderAngle(step) * SIMD_RADS_PER_DEG);
    for (int k = 0; k < kShields; ++k) {
      Vec3 l = ShieldLocal(k);
      // The turn applies both to the shield's facing and to its offset. At step 30 the angle is 90
      // degrees, and shield 0 moves from (1.2, 0, 0) to (0, 0, -1.2) relative to the runner.
      shields[k]->setWorldTransform(btTransform(spin, root + quatRotate(spin, btVector3(l.x, l.y, l.z))));
    }
    if (step % kDebrisEvery == 0)
      for (int i = 0; i < kDebris; ++i) {
        Vec3 p = DebrisPos(i);
        debris[i]->setCenterOfMassTransform(btTransform(btQuaternion::getIdentity(), {p.x, p.y, p.z}));
        debris[i]->setLinearVelocity(btVector3(0, 0, 0));
        debris[i]->setAngularVelocity(btVector3(0, 0, 0));
        // Setting a pose or a velocity does not wake a body. Pieces that came to rest and fell
        // asleep since the last drop would otherwise hang in the air.
        debris[i]->activate(true);
      }
    w.Step();
  }
  benchmark::DoNotOptimize(w.overlaps);
}
BENCHMARK(BM_RawRunnerWithBonesAndShields)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

