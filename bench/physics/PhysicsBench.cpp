// Cost of one physics step in the loads the game puts on it, each scene built twice: through the
// wrapper, and in raw Bullet as a hand-written program would set it up (the same solver settings,
// trigger overlaps read from the manifolds each step). The scenes:
//   - 500 boxes falling onto a floor through 100 trigger pads (a broken wall's worth of pieces);
//   - the same boxes piled up once every one has come to rest (pieces lying on the course);
//   - 50 small fast spheres with continuous detection crossing 50 thin triggers (a burst of bullets
//     through shields);
//   - a kinematic runner (a trigger around its own bone bodies, shields on holders) running along a
//     course past static boxes and trigger gates, with loose debris;
//   - the same runner with the aim lines' ray casts (against the shields' layer, 30 units) issued
//     between its moves and the step.
//
// The sides of a scene run in one benchmark, in turns: every iteration steps each side for a batch
// (or one whole episode), the side that goes first moving on by one each iteration, and each batch
// is timed in this thread's CPU time. So a change of the machine's load falls on every side alike,
// and the ratios come from one run. Counters: <side>_us, the mean CPU time of one step of a side;
// ratio (ratio_<side> with more than two sides), the wrapper's time over that side's. The time
// column is the sum of all sides' batches.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <time.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

using namespace engine;

double ThreadSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// The sides of one scene, timed in turns. Side 0 is the wrapper; each ratio is side 0 over another.
template <size_t N>
class SideBySide {
 public:
  SideBySide(benchmark::State& state, std::array<const char*, N> names) : state_(state), names_(names) {}
  // Runs the batch of every side once, the first side moving on by one each call. batch(side)
  // returns the number of steps it ran.
  template <class F>
  void Round(F&& batch) {
    double sum = 0;
    for (size_t k = 0; k < N; ++k) {
      const size_t side = (k + round_) % N;
      const double start = ThreadSeconds();
      steps_[side] += batch(side);
      const double took = ThreadSeconds() - start;
      seconds_[side] += took;
      sum += took;
    }
    ++round_;
    state_.SetIterationTime(sum);
  }
  ~SideBySide() {
    double us[N];
    for (size_t i = 0; i < N; ++i) {
      us[i] = steps_[i] ? 1e6 * seconds_[i] / static_cast<double>(steps_[i]) : 0;
      state_.counters[std::string(names_[i]) + "_us"] = us[i];
    }
    for (size_t i = 1; i < N; ++i)
      state_.counters[N == 2 ? std::string("ratio") : std::string("ratio_") + names_[i]] = us[i] > 0 ? us[0] / us[i] : 0;
  }

 private:
  benchmark::State& state_;
  std::array<const char*, N> names_;
  double seconds_[N] = {};
  long steps_[N] = {};
  size_t round_ = 0;
};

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

void Step(Scene& s) { s.Module<PhysicsWorld>().FixedStep(s, Time::fixedDeltaTime); }

// Makes the Bullet objects of a new scene, as the raw side makes its own before it is timed: a query
// pushes what changed (here, everything) without stepping.
void BringIntoWorld(Scene& s) {
  RaycastHit hit;
  Physics::Raycast(s, {0, 1000, 0}, {0, 1, 0}, hit, 1);
}

// Bullet's damping coefficient for the wrapper's default angular drag (0.05 per second).
float RawAngularDamping() {
  return 1.0f - std::pow(1.0f / (1.0f + 0.05f * Time::fixedDeltaTime), 1.0f / Time::fixedDeltaTime);
}

// ---------------------------------------------------------------- raw Bullet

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
    info.m_splitImpulse = 1;
    world.setForceUpdateAllAabbs(false);
  }
  ~RawWorld() {
    for (auto& o : objects) {
      if (auto* b = btRigidBody::upcast(o.get())) world.removeRigidBody(b);
      else world.removeCollisionObject(o.get());
    }
  }
  btCollisionShape* Box(btVector3 half) {
    shapes.push_back(std::make_unique<btBoxShape>(half));
    shapes.back()->setMargin(std::min(0.04f, 0.2f * half[half.minAxis()]));
    return shapes.back().get();
  }
  btCollisionShape* Keep(btCollisionShape* s) {
    shapes.emplace_back(s);
    return s;
  }
  btCollisionObject* Fixed(btCollisionShape* shape, btVector3 pos, bool trigger, int group, int mask) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shape);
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
    o->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    world.addCollisionObject(o.get(), group, mask);
    o->forceActivationState(DISABLE_DEACTIVATION);
    objects.push_back(std::move(o));
    return objects.back().get();
  }
  btRigidBody* Body(btCollisionShape* shape, btVector3 pos, float mass, int group, int mask) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), pos);
    info.m_friction = 0.5f;
    auto b = std::make_unique<btRigidBody>(info);
    btRigidBody* raw = b.get();
    raw->setSleepingThresholds(0.1f, 0.1f);
    // Without the implicit gyroscopic term, as the wrapper's bodies step: a body made with Bullet's
    // defaults would do more work per step than the scene it stands beside.
    raw->setFlags(0);
    if (mass == 0) {
      raw->setCollisionFlags(raw->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      raw->setActivationState(DISABLE_DEACTIVATION);
    }
    world.addRigidBody(raw, group, mask);
    objects.push_back(std::move(b));
    return raw;
  }
  void Step() {
    world.stepSimulation(Time::fixedDeltaTime, 0, Time::fixedDeltaTime);
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      if (m->getBody0()->hasContactResponse() && m->getBody1()->hasContactResponse()) continue;
      for (int k = 0; k < m->getNumContacts(); ++k)
        if (m->getContactPoint(k).getDistance() <= 0) {
          ++overlaps;
          break;
        }
    }
  }
};

// ---------------------------------------------------------------- boxes through trigger pads

constexpr int kBoxes = 500;
constexpr int kPads = 100;
Vec3 PadPos(int i) { return {-13.5f + 3.0f * (i % 10), 3, -13.5f + 3.0f * (i / 10)}; }
Vec3 BoxPos(int i) {
  const int x = i % 10, z = (i / 10) % 10, y = i / 100;
  return {-13.5f + 3.0f * x, 6 + 1.5f * y, -13.5f + 3.0f * z};
}
float BoxTurn(int i) { return 13.0f * static_cast<float>(i); }  // degrees about y
// The pile: the same boxes stacked five high on the pads' columns, each laid square on the one
// below (a column of boxes turned against each other never comes to rest in Bullet).
Vec3 PiledPos(int i) {
  const Vec3 p = BoxPos(i);
  return {p.x, 0.5f + 1.001f * static_cast<float>(i / 100), p.z};
}
float PiledTurn(int i) { return BoxTurn(i % 100); }

struct Layout {
  Vec3 (*pos)(int);
  float (*turn)(int);
};
constexpr Layout kDrop{BoxPos, BoxTurn}, kPile{PiledPos, PiledTurn};

std::unique_ptr<Scene> BoxesScene(Layout layout) {
  auto s = std::make_unique<Scene>("Boxes");
  s->Awaken();
  Make(*s, {0, -0.5f, 0})->AddComponent<BoxCollider>()->size = {60, 1, 60};
  for (int i = 0; i < kPads; ++i) {
    GameObject* t = Make(*s, PadPos(i));
    auto* c = t->AddComponent<BoxCollider>();
    c->size = {2, 1, 2};
    c->isTrigger = true;
    t->AddComponent<Counter>();
  }
  for (int i = 0; i < kBoxes; ++i) {
    GameObject* b = Make(*s, layout.pos(i));
    b->transform().SetEulerAngles({0, layout.turn(i), 0});
    b->AddComponent<Rigidbody>();
    b->AddComponent<BoxCollider>();
  }
  return s;
}

struct RawBoxes {
  RawWorld w;
  std::vector<btRigidBody*> bodies;
  explicit RawBoxes(Layout layout) {
    w.Fixed(w.Box({30, 0.5f, 30}), {0, -0.5f, 0}, false, kStatic, kDynamic);
    btCollisionShape* pad = w.Box({1, 0.5f, 1});
    for (int i = 0; i < kPads; ++i) {
      const Vec3 p = PadPos(i);
      w.Fixed(pad, {p.x, p.y, p.z}, true, kStaticTrigger, kDynamic);
    }
    btCollisionShape* box = w.Box({0.5f, 0.5f, 0.5f});
    for (int i = 0; i < kBoxes; ++i) {
      const Vec3 p = layout.pos(i);
      btRigidBody* b = w.Body(box, {p.x, p.y, p.z}, 1, kDynamic, kAll);
      btTransform t = b->getWorldTransform();
      t.setRotation(btQuaternion(btVector3(0, 1, 0), layout.turn(i) * SIMD_RADS_PER_DEG));
      b->setCenterOfMassTransform(t);
      b->setDamping(0, RawAngularDamping());
      bodies.push_back(b);
    }
  }
  int Awake() const {
    return static_cast<int>(std::count_if(bodies.begin(), bodies.end(), [](btRigidBody* b) { return b->isActive(); }));
  }
};

int AwakeBodies(Scene& s) {
  int n = 0;
  for (Rigidbody* rb : s.FindObjectsOfType<Rigidbody>())
    if (!rb->IsSleeping()) ++n;
  return n;
}

// One iteration is a whole episode per side, 250 steps from the drop in a fresh scene (fall, land,
// settle); building the scenes is not timed.
void BM_BoxesFallingThroughTriggers(benchmark::State& state) {
  constexpr int kSteps = 250;
  Counter::entries = 0;
  long rawOverlaps = 0;
  {
    SideBySide<2> sides(state, {"wrapper", "raw"});
    for (auto _ : state) {
      std::unique_ptr<Scene> s = BoxesScene(kDrop);
      auto raw = std::make_unique<RawBoxes>(kDrop);
      BringIntoWorld(*s);
      sides.Round([&](size_t side) {
        for (int i = 0; i < kSteps; ++i) side == 0 ? Step(*s) : raw->w.Step();
        return kSteps;
      });
      rawOverlaps += raw->w.overlaps;
    }
  }
  const double episodes = static_cast<double>(state.iterations());
  state.counters["entriesPerEpisode"] = static_cast<double>(Counter::entries) / episodes;
  state.counters["rawOverlapsPerEpisode"] = static_cast<double>(rawOverlaps) / episodes;
}
BENCHMARK(BM_BoxesFallingThroughTriggers)->UseManualTime()->Iterations(6)->Unit(benchmark::kMicrosecond);

// The pile once every box rests: the steady cost of pieces lying about. Settling is not timed.
void BM_SettledPileOfBoxes(benchmark::State& state) {
  constexpr int kBatch = 50;
  std::unique_ptr<Scene> s = BoxesScene(kPile);
  auto raw = std::make_unique<RawBoxes>(kPile);
  for (int i = 0; i < 3000 && (AwakeBodies(*s) > 0 || raw->Awake() > 0); ++i) {
    Step(*s);
    raw->w.Step();
  }
  {
    SideBySide<2> sides(state, {"wrapper", "raw"});
    for (auto _ : state)
      sides.Round([&](size_t side) {
        for (int i = 0; i < kBatch; ++i) side == 0 ? Step(*s) : raw->w.Step();
        return kBatch;
      });
  }
  state.counters["wrapperAwake"] = AwakeBodies(*s);
  state.counters["rawAwake"] = raw->Awake();
  state.counters["touchingPairs"] = s->Module<PhysicsWorld>().touchingPairCount();
}
BENCHMARK(BM_SettledPileOfBoxes)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- fast spheres through thin triggers

constexpr int kSpheres = 50;
constexpr int kPlates = 50;
constexpr float kSpherePast = 101;  // past the last plate a sphere starts again, as a new bullet would

struct Spheres {
  std::unique_ptr<Scene> scene;
  // Raw pointers to components of objects in the scene above, to be used only while that scene
  // lives.
  std::vector<Rigidbody*> bodies;
};

Spheres SpheresScene() {
  Spheres b;
  b.scene = std::make_unique<Scene>("Spheres");
  b.scene->Awaken();
  for (int i = 0; i < kPlates; ++i) {
    GameObject* shield = Make(*b.scene, {0, 1, 2.0f + 2.0f * i});
    auto* c = shield->AddComponent<BoxCollider>();
    c->size = {60, 2, 0.05f};
    c->isTrigger = true;
    shield->AddComponent<Counter>();
  }
  for (int i = 0; i < kSpheres; ++i) {
    GameObject* go = Make(*b.scene, {-24.5f + i, 1, 0});
    auto* rb = go->AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->continuousDetection = true;
    go->AddComponent<SphereCollider>()->radius = 0.1f;
    go->AddComponent<Counter>();
    rb->SetVelocity({0, 0, 80});  // 1.6 units a step: a plate every step or so
    b.bodies.push_back(rb);
  }
  return b;
}

void StepSpheres(Spheres& b) {
  Step(*b.scene);
  for (Rigidbody* rb : b.bodies)
    if (rb->transform().position().z > kSpherePast) rb->transform().SetPosition({rb->transform().position().x, 1, 0});
}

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
struct RawSpheres {
  RawWorld w;
  btSphereShape* sphere = nullptr;
  std::vector<btRigidBody*> bodies;
  std::vector<btTransform> before;
  long hits = 0;
  RawSpheres() {
    btCollisionShape* plate = w.Box({30, 1, 0.025f});
    for (int i = 0; i < kPlates; ++i) w.Fixed(plate, {0, 1, 2.0f + 2.0f * i}, true, kStaticTrigger, kDynamic);
    sphere = static_cast<btSphereShape*>(w.Keep(new btSphereShape(0.1f)));
    for (int i = 0; i < kSpheres; ++i) {
      btRigidBody* b = w.Body(sphere, {-24.5f + i, 1, 0}, 1, kDynamic, kAll);
      b->setFlags(BT_DISABLE_WORLD_GRAVITY);
      b->setGravity(btVector3(0, 0, 0));
      b->setCcdMotionThreshold(0.1f);
      b->setCcdSweptSphereRadius(0.08f);
      b->setLinearVelocity(btVector3(0, 0, 80));
      bodies.push_back(b);
    }
    before.resize(bodies.size());
  }
  void Step(bool sweep) {
    for (size_t i = 0; i < bodies.size(); ++i) before[i] = bodies[i]->getWorldTransform();
    w.Step();
    for (size_t i = 0; i < bodies.size(); ++i) {
      btRigidBody* b = bodies[i];
      const btTransform& after = b->getWorldTransform();
      if (sweep && (after.getOrigin() - before[i].getOrigin()).length2() >= 0.1f * 0.1f) {
        RawSweep cb;
        w.world.convexSweepTest(sphere, before[i], after, cb, 0);
        hits += cb.hits;
      }
      if (after.getOrigin().z() > kSpherePast) {
        btTransform t = after;
        t.getOrigin().setZ(0);
        b->setCenterOfMassTransform(t);
      }
    }
  }
};

// Three sides: the wrapper, raw Bullet with the sweep for triggers (the same work), and raw Bullet
// without it (what Bullet alone costs; it misses plates).
void BM_FastSpheresCrossingThinTriggers(benchmark::State& state) {
  constexpr int kBatch = 20;
  Spheres b = SpheresScene();
  RawSpheres withSweep, without;
  BringIntoWorld(*b.scene);
  Counter::entries = 0;
  {
    SideBySide<3> sides(state, {"wrapper", "rawSweep", "raw"});
    for (auto _ : state)
      sides.Round([&](size_t side) {
        for (int i = 0; i < kBatch; ++i) {
          if (side == 0) StepSpheres(b);
          else if (side == 1) withSweep.Step(true);
          else without.Step(false);
        }
        return kBatch;
      });
  }
  const double steps = static_cast<double>(state.iterations()) * kBatch;
  state.counters["entriesPerStep"] = static_cast<double>(Counter::entries) / steps;
  state.counters["rawSweepHitsPerStep"] = static_cast<double>(withSweep.hits) / steps;
}
BENCHMARK(BM_FastSpheresCrossingThinTriggers)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- the runner on its course

constexpr int kCourseBoxes = 200;
constexpr int kCourseTriggers = 40;
constexpr int kBones = 7;
constexpr int kShields = 4;
constexpr int kDebris = 30;
constexpr int kAimRays = 8;  // aim lines in sight at once
constexpr int kShieldLayer = 12;  // the aim lines see the shields' layer only
constexpr float kRunPerStep = 0.2f;
constexpr long kDebrisEvery = 200;  // steps between two drops of the debris
// The course is 300 units long, so at 0.2 units a step one lap takes about 1500 steps.
constexpr float kCourseEnd = 1.5f * kCourseBoxes;

Vec3 CourseBoxPos(int i) { return {i % 2 ? 3.0f : -3.0f, 0.5f, 1.5f * i}; }
Vec3 CourseTriggerPos(int i) { return {0, 1, 7.5f * i + 4}; }
Vec3 BoneLocal(int k, long step) {
  return {0.25f * static_cast<float>(k % 3 - 1), 0.3f + 0.25f * k + 0.05f * std::sin(0.1f * step + k), 0};
}
Vec3 ShieldLocal(int k) {
  const float a = 6.2831853f * k / kShields;
  return {1.2f * std::cos(a), 0, 1.2f * std::sin(a)};
}
Vec3 DebrisPos(int i) { return {2.0f + 0.7f * (i % 3), 3 + 1.1f * (i / 9), 20.0f + 0.7f * ((i / 3) % 3)}; }
float HolderAngle(long step) { return 3.0f * static_cast<float>(step); }  // degrees about y
// Turrets on both sides of the course a little ahead of the runner, aiming at its shield ring.
Vec3 AimFrom(int k, float runnerZ) { return {k % 2 ? 8.0f : -8.0f, 1.2f, runnerZ + 4.0f + 3.0f * (k / 2)}; }
Vec3 AimAt(float runnerZ) { return {0, 1.2f, runnerZ}; }

struct Runner {
  std::unique_ptr<Scene> scene;
  Transform* runner = nullptr;
  std::vector<Transform*> bones, holders;
  std::vector<Rigidbody*> debris;
  long step = 0;
  long rayHits = 0;
};

Runner RunnerScene() {
  Runner r;
  r.scene = std::make_unique<Scene>("Runner");
  Scene& s = *r.scene;
  s.Awaken();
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
    GameObject* holder = s.CreateGameObject("Holder", r.runner);
    holder->AddComponent<Rigidbody>()->isKinematic = true;
    GameObject* shield = s.CreateGameObject("Shield", &holder->transform());
    shield->transform().SetLocalPosition(ShieldLocal(k));
    shield->SetLayer(kShieldLayer);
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

void AdvanceRunner(Runner& r) {
  ++r.step;
  Vec3 p = r.runner->position() + Vec3{0, 0, kRunPerStep};
  if (p.z > kCourseEnd) p.z = 0;
  r.runner->SetPosition(p);
  for (int k = 0; k < kBones; ++k) r.bones[k]->SetLocalPosition(BoneLocal(k, r.step) - Vec3{0, 1, 0});
  for (Transform* h : r.holders) h->SetLocalEulerAngles({0, HolderAngle(r.step), 0});
  if (r.step % kDebrisEvery == 0)
    for (int i = 0; i < kDebris; ++i) {
      r.debris[i]->transform().SetPositionAndRotation(DebrisPos(i), Quat{});
      r.debris[i]->SetVelocity({});
      r.debris[i]->SetAngularVelocity({});
    }
}

void StepRunner(Runner& r, bool aim) {
  AdvanceRunner(r);
  if (aim) {
    const float z = r.runner->position().z;
    for (int k = 0; k < kAimRays; ++k) {
      RaycastHit hit;
      const Vec3 from = AimFrom(k, z);
      if (Physics::Raycast(*r.scene, from, AimAt(z) - from, hit, 30, 1u << kShieldLayer, QueryTriggers::Collide))
        ++r.rayHits;
    }
  }
  Step(*r.scene);
}

struct RawRunner {
  RawWorld w;
  btCollisionObject* capsule = nullptr;
  std::vector<btRigidBody*> bones;
  std::vector<btCollisionObject*> shields;
  std::vector<btRigidBody*> debris;
  long step = 0;
  float z = 0;
  long rayHits = 0;

  RawRunner() {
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
    capsule = w.Moving(w.Keep(new btCapsuleShape(0.5f, 1)), {0, 1.2f, 0}, kRunnerTrigger,
                       kStatic | kStaticTrigger | kDynamic);
    btCollisionShape* boneShape = w.Box({0.1f, 0.15f, 0.1f});
    for (int k = 0; k < kBones; ++k) bones.push_back(w.Body(boneShape, {0, 0, 0}, 0, kBone, kStaticTrigger | kDynamic));
    btCollisionShape* shieldShape = w.Box({0.4f, 0.6f, 0.05f});
    for (int k = 0; k < kShields; ++k)
      shields.push_back(w.Moving(shieldShape, {0, 0, 0}, kShield, kStatic | kStaticTrigger | kDynamic));
    btCollisionShape* piece = w.Box({0.25f, 0.25f, 0.25f});
    for (int i = 0; i < kDebris; ++i) {
      Vec3 p = DebrisPos(i);
      debris.push_back(w.Body(piece, {p.x, p.y, p.z}, 1, kDynamic, kAll));
      debris.back()->setDamping(0, RawAngularDamping());
    }
  }

  // The runner's parts placed by hand; with aim rays their bounds are refreshed at once, as a program
  // must before it queries the broadphase.
  void Advance(bool aim) {
    ++step;
    z += kRunPerStep;
    if (z > kCourseEnd) z = 0;
    const btVector3 root(0, 1.2f, z);
    auto place = [&](btCollisionObject* o, const btTransform& t) {
      o->setWorldTransform(t);
      if (aim) w.world.updateSingleAabb(o);
    };
    place(capsule, btTransform(btQuaternion::getIdentity(), root));
    for (int k = 0; k < kBones; ++k) {
      Vec3 l = BoneLocal(k, step) - Vec3{0, 1, 0};
      place(bones[k], btTransform(btQuaternion::getIdentity(), root + btVector3(l.x, l.y, l.z)));
    }
    const btQuaternion spin(btVector3(0, 1, 0), HolderAngle(step) * SIMD_RADS_PER_DEG);
    for (int k = 0; k < kShields; ++k) {
      Vec3 l = ShieldLocal(k);
      place(shields[k], btTransform(spin, root + quatRotate(spin, btVector3(l.x, l.y, l.z))));
    }
    if (step % kDebrisEvery == 0)
      for (int i = 0; i < kDebris; ++i) {
        Vec3 p = DebrisPos(i);
        debris[i]->setCenterOfMassTransform(btTransform(btQuaternion::getIdentity(), {p.x, p.y, p.z}));
        debris[i]->setLinearVelocity(btVector3(0, 0, 0));
        debris[i]->setAngularVelocity(btVector3(0, 0, 0));
        debris[i]->activate(true);
      }
  }

  void Step(bool aim) {
    Advance(aim);
    if (aim)
      for (int k = 0; k < kAimRays; ++k) {
        const Vec3 from = AimFrom(k, z);
        const Vec3 to = from + (AimAt(z) - from).Normalized() * 30;
        btCollisionWorld::ClosestRayResultCallback cb(btVector3(from.x, from.y, from.z), btVector3(to.x, to.y, to.z));
        cb.m_collisionFilterGroup = kAll;
        cb.m_collisionFilterMask = kShield;
        w.world.rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
        if (cb.hasHit()) ++rayHits;
      }
    w.Step();
  }
};

void RunnerSideBySide(benchmark::State& state, bool aim) {
  constexpr int kBatch = 20;
  Runner r = RunnerScene();
  RawRunner raw;
  BringIntoWorld(*r.scene);
  Counter::entries = 0;
  {
    SideBySide<2> sides(state, {"wrapper", "raw"});
    for (auto _ : state)
      sides.Round([&](size_t side) {
        for (int i = 0; i < kBatch; ++i) side == 0 ? StepRunner(r, aim) : raw.Step(aim);
        return kBatch;
      });
  }
  const double steps = static_cast<double>(state.iterations()) * kBatch;
  state.counters["entriesPerStep"] = static_cast<double>(Counter::entries) / steps;
  if (aim) {
    state.counters["rayHitsPerStep"] = static_cast<double>(r.rayHits) / steps;
    state.counters["rawRayHitsPerStep"] = static_cast<double>(raw.rayHits) / steps;
  }
}

void BM_RunnerWithBonesAndShields(benchmark::State& state) { RunnerSideBySide(state, false); }
BENCHMARK(BM_RunnerWithBonesAndShields)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_RunnerWithAimRays(benchmark::State& state) { RunnerSideBySide(state, true); }
BENCHMARK(BM_RunnerWithAimRays)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
