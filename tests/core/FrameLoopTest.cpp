#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SceneFixture.h"

namespace engine {
namespace {

using FrameTest = test::SceneTest;

std::vector<std::string> order;

// Writes every frame step it gets into `order`.
struct Probe : BehaviourT<Probe> {
  std::string label = "P";
  GameObject* destroyInUpdate = nullptr;
  int loadInLate = -1;
  void Awake() override { order.push_back(label + ".Awake"); }
  void Start() override {
    order.push_back(label + ".Start");
    StartRoutine(Each());
  }
  void FixedUpdate() override { order.push_back(label + ".Fixed"); }
  void Update() override {
    order.push_back(label + ".Update");
    if (destroyInUpdate) scene().Destroy(std::exchange(destroyInUpdate, nullptr));
  }
  void LateUpdate() override {
    order.push_back(label + ".Late");
    if (loadInLate >= 0) SceneManager::LoadScene(std::exchange(loadInLate, -1));
  }
  void OnDestroy() override { order.push_back(label + ".OnDestroy"); }
  Routine Each() {
    for (;;) {
      order.push_back(label + ".Routine");
      co_await NextFrame();
    }
  }
};

struct ProbeModule : SceneModule {
  explicit ProbeModule(Scene&) {}
  void FixedStep(Scene&, float dt) override { order.push_back("M.Fixed" + std::to_string(static_cast<int>(dt * 1000 + 0.5f))); }
  void PreUpdate(Scene&) override { order.push_back("M.Pre"); }
  void PostUpdate(Scene&, float) override { order.push_back("M.Post"); }
  void PostLate(Scene&, float) override { order.push_back("M.Late"); }
};

// A module that asks to run before the others.
struct EarlyModule : SceneModule {
  explicit EarlyModule(Scene&) {}
  int Order() const override { return -1; }
  void PreUpdate(Scene&) override { order.push_back("E.Pre"); }
};

using Steps = std::vector<std::string>;

TEST_F(FrameTest, StepsRunInFrameOrderWithZeroOneAndSeveralPhysicsSteps) {
  scene().Module<ProbeModule>();
  scene().Module<EarlyModule>();
  GameObject* go = scene().CreateGameObject("Probe");
  auto* probe = go->AddComponent<Probe>();
  GameObject* victim = scene().CreateGameObject("Victim");
  victim->AddComponent<Probe>()->label = "V";
  victim->SetActive(false);
  order.clear();

  // First frame, 0.01 s: no physics step; Start comes before the first Update,
  // and a routine started in Start has run to its first wait already.
  EXPECT_EQ(FrameLoop::Frame(0.01f), 0);
  EXPECT_EQ(order, (Steps{"P.Start", "P.Routine", "E.Pre", "M.Pre", "P.Update", "M.Post", "P.Late", "M.Late"}));

  // Another 0.01 s completes one 0.02 s physics step, which comes first.
  order.clear();
  EXPECT_EQ(FrameLoop::Frame(0.01f), 1);
  EXPECT_EQ(order, (Steps{"P.Fixed", "M.Fixed20", "E.Pre", "M.Pre", "P.Update", "P.Routine", "M.Post", "P.Late",
                          "M.Late"}));

  // 0.06 s: three physics steps, each the behaviours then the modules; the
  // object destroyed in Update leaves at the end of the frame.
  victim->SetActive(true);
  probe->destroyInUpdate = victim;
  order.clear();
  EXPECT_EQ(FrameLoop::Frame(0.06f), 3);
  EXPECT_EQ(order, (Steps{"P.Fixed", "M.Fixed20", "P.Fixed", "M.Fixed20", "P.Fixed", "M.Fixed20", "V.Start",
                          "V.Routine", "E.Pre", "M.Pre", "P.Update", "P.Routine", "M.Post", "P.Late", "M.Late",
                          "V.OnDestroy"}));
  EXPECT_EQ(scene().objectCount(), 1u);
}

TEST_F(FrameTest, PhysicsStepsFollowTheAccumulatedTime) {
  scene().CreateGameObject("Probe")->AddComponent<Probe>();
  int steps = 0;
  for (int i = 0; i < 60; ++i) steps += FrameLoop::Frame(1.0f / 60);
  EXPECT_EQ(steps, 50);
  EXPECT_EQ(Time::frameCount, 60);
  EXPECT_NEAR(Time::time, 1.0, 1e-5);
  EXPECT_NEAR(Time::fixedTime, 1.0, 0.02);
  // A long hitch is capped, so the game does not try to catch up seconds at once.
  EXPECT_EQ(FrameLoop::Frame(5.0f), 16);
  EXPECT_FLOAT_EQ(Time::deltaTime, Time::maximumDeltaTime);
  // Bad frame times advance nothing.
  double t = Time::time;
  EXPECT_EQ(FrameLoop::Frame(-1.0f), 0);
  EXPECT_EQ(FrameLoop::Frame(std::nanf("")), 0);
  EXPECT_EQ(Time::time, t);
}

// The simulation frames each drawn frame runs, over one second of a steady display of `hz`.
std::vector<int> DueOverASecond(double hz) {
  FramePacer pacer;
  std::vector<int> due;
  for (int d = 0; d < static_cast<int>(std::lround(hz)); ++d) due.push_back(pacer.Due(1.0 / hz));
  return due;
}

TEST(FramePacerTest, EachDrawnFrameRunsTheFramesThatItsDisplayTimeHolds) {
  struct Case {
    double hz;
    std::vector<int> first;  // the first drawn frames' counts
    int fewest, most;        // of every drawn frame after the first
  };
  const Case table[] = {
      {30, {1, 2, 2, 2}, 2, 2},
      {60, {1, 1, 1, 1}, 1, 1},
      {90, {1, 0, 1, 1, 0, 1}, 0, 1},
      {120, {1, 0, 1, 0}, 0, 1},
      {144, {1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0}, 0, 1},
      {15, {1, 4, 4}, 4, 4},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.hz);
    const std::vector<int> due = DueOverASecond(c.hz);
    EXPECT_EQ(std::vector<int>(due.begin(), due.begin() + static_cast<long>(c.first.size())), c.first);
    // The first drawn frame runs one; the display time after it runs as many frames as it holds.
    int total = 0;
    for (int n : due) total += n;
    EXPECT_EQ(total, 1 + static_cast<int>(std::floor((static_cast<double>(due.size()) - 1) * 60 / c.hz + 1e-9)));
    EXPECT_EQ(*std::min_element(due.begin() + 1, due.end()), c.fewest);
    EXPECT_EQ(*std::max_element(due.begin() + 1, due.end()), c.most);
  }
}

TEST(FramePacerTest, AStallSlowsTheGameInsteadOfSteppingFar) {
  FramePacer pacer;
  EXPECT_EQ(pacer.Due(123.0), 1) << "the first drawn frame runs one frame, however long start-up took";
  EXPECT_EQ(pacer.Due(1.0 / 60), 1);
  // A second away (a hidden page, a debugger): a few frames, and the rest is dropped, not owed.
  EXPECT_EQ(pacer.Due(1.0), FramePacer::kMostFrames);
  EXPECT_EQ(pacer.Due(1.0 / 60), 1);
  // A clock that stands still or runs back, or a NaN, runs nothing and owes nothing.
  for (double bad : {0.0, -1.0, std::nan("")}) EXPECT_EQ(pacer.Due(bad), 0) << bad;
  EXPECT_EQ(pacer.Due(1.0 / 60), 1);
  // Time shorter than a frame is kept until it makes one.
  EXPECT_EQ(pacer.Due(0.01), 0);
  EXPECT_EQ(pacer.Due(0.01), 1);
  pacer.Reset();
  EXPECT_EQ(pacer.Due(0.0), 1);
}

TEST_F(FrameTest, LoadSceneReplacesTheSceneAtTheEndOfTheFrame) {
  std::vector<int> built;
  SceneManager::SetLoader(
      [&](int index) {
        built.push_back(index);
        order.push_back("Load" + std::to_string(index));
        if (index == 2) return std::unique_ptr<Scene>();  // a scene that fails to load
        auto s = std::make_unique<Scene>("Level" + std::to_string(index), index);
        s->CreateGameObject("Probe")->AddComponent<Probe>()->label = "S" + std::to_string(index);
        return s;
      },
      4);
  EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 4);
  ASSERT_TRUE(SceneManager::LoadSceneNow(1));
  EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 1);
  Frames(1);

  SceneManager::GetActiveScene()->FindObjectOfType<Probe>()->loadInLate = 3;
  order.clear();
  FrameLoop::Frame(1.0f / 60);
  // The old scene finishes its frame. The new one is built before the old one
  // goes, so that a load that fails keeps the old scene, but it wakes only after.
  EXPECT_EQ(order, (Steps{"S1.Fixed", "S1.Update", "S1.Routine", "S1.Late", "Load3", "S1.OnDestroy", "S3.Awake"}));
  ASSERT_NE(SceneManager::GetActiveScene(), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 3);
  EXPECT_EQ(SceneManager::pendingLoad(), -1);
  order.clear();
  Frames(1);
  EXPECT_EQ(order.front(), "S3.Start");

  // A build index outside the build keeps the current scene.
  EXPECT_FALSE(SceneManager::LoadSceneNow(4));
  EXPECT_FALSE(SceneManager::LoadSceneNow(-1));
  SceneManager::LoadScene(7);
  Frames(1);
  EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 3);
  // So does a scene whose loader fails.
  SceneManager::LoadScene(2);
  Frames(1);
  EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 3);
  EXPECT_EQ(built, (std::vector<int>{1, 3, 2}));
}

// Asks for a scene "now" from inside the steps of the scene that would go.
struct Switcher : BehaviourT<Switcher> {
  int inAwake = -1, inUpdate = -1;
  void Awake() override {
    if (inAwake >= 0) SceneManager::LoadSceneNow(inAwake);
  }
  void Update() override {
    if (inUpdate >= 0) {
      SceneManager::LoadSceneNow(std::exchange(inUpdate, -1));
      order.push_back(scene().name() + " still running");
    }
  }
};

TEST_F(FrameTest, LoadSceneNowFromInsideASceneWaitsUntilThatSceneIsSafeToReplace) {
  SceneManager::SetLoader(
      [](int index) {
        auto s = std::make_unique<Scene>("Level" + std::to_string(index), index);
        auto* sw = s->CreateGameObject("Switcher")->AddComponent<Switcher>();
        if (index == 0) sw->inAwake = 1;   // a loader scene that moves on as it wakes
        if (index == 1) sw->inUpdate = 2;  // a level that moves on from its per-frame step
        return s;
      },
      3);
  ASSERT_TRUE(SceneManager::LoadSceneNow(0));
  ASSERT_EQ(SceneManager::GetActiveScene()->buildIndex(), 1);
  order.clear();
  Frames(1);
  EXPECT_EQ(order, (Steps{"Level1 still running"}));
  EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 2);
}

// ---- routines and delayed destruction

struct Waiter : BehaviourT<Waiter> {
  std::vector<long> resumedAt;  // frame numbers
  float seconds = 0.5f;
  bool startInAwake = true;
  RoutineId id = 0;
  void Awake() override {
    if (startInAwake) id = StartRoutine(Wait());
  }
  void Start() override {
    if (!startInAwake) id = StartRoutine(Wait());
  }
  Routine Wait() {
    resumedAt.push_back(Time::frameCount);
    co_await WaitForSeconds(seconds);
    resumedAt.push_back(Time::frameCount);
    co_await NextFrame();
    resumedAt.push_back(Time::frameCount);
    co_await WaitForSeconds(0);
    resumedAt.push_back(Time::frameCount);
  }
};

TEST_F(FrameTest, WaitForSecondsResumesOnceTheTimeHasPassed) {
  auto* w = scene().CreateGameObject("W")->AddComponent<Waiter>();
  Frames(40);
  // Started before the first frame: 0.5 s have passed at frame 30, not 29.
  EXPECT_EQ(w->resumedAt, (std::vector<long>{0, 30, 31, 32}));

  // Built asleep so that its settings are in place before it wakes.
  GameObject* go = scene().CreateGameObject("Late");
  go->SetActive(false);
  auto* late = go->AddComponent<Waiter>();
  late->startInAwake = false;
  late->seconds = 0.1f;
  go->SetActive(true);
  Frames(10);  // Start in frame 41 (t = 41/60); 0.1 s later is frame 47
  EXPECT_EQ(late->resumedAt, (std::vector<long>{41, 47, 48, 49}));
}

struct Counter : BehaviourT<Counter> {
  int ticks = 0;
  RoutineId id = 0;
  void Start() override { id = StartRoutine(Tick()); }
  Routine Tick() {
    for (;;) {
      co_await NextFrame();
      ++ticks;
    }
  }
};

TEST_F(FrameTest, RoutinesEndWhenStoppedDeactivatedOrDestroyed) {
  auto make = [&](const char* name) { return scene().CreateGameObject(name)->AddComponent<Counter>(); };
  Counter* stopped = make("Stopped");
  Counter* stopAll = make("StopAll");
  Counter* deactivated = make("Deactivated");
  Counter* parentOff = make("ParentOff");
  GameObject* parent = scene().CreateGameObject("Parent");
  parentOff->transform().SetParent(&parent->transform());
  Counter* destroyed = make("Destroyed");
  Counter* disabled = make("Disabled");
  Frames(3);  // Start in frame 1, ticks in 2 and 3
  for (Counter* c : {stopped, stopAll, deactivated, parentOff, destroyed, disabled}) ASSERT_EQ(c->ticks, 2);

  stopped->StopRoutine(stopped->id);
  stopAll->StopAllRoutines();
  deactivated->gameObject().SetActive(false);
  parent->SetActive(false);
  Handle<Counter> h(destroyed);
  scene().Destroy(&destroyed->gameObject());
  disabled->SetEnabled(false);  // disabling a behaviour does not stop its routines
  Frames(3);
  EXPECT_EQ(stopped->ticks, 2);
  EXPECT_EQ(stopAll->ticks, 2);
  EXPECT_EQ(deactivated->ticks, 2);
  EXPECT_EQ(parentOff->ticks, 2);
  EXPECT_FALSE(h);
  EXPECT_EQ(disabled->ticks, 5);
  // Reactivating does not bring a stopped routine back.
  deactivated->gameObject().SetActive(true);
  Frames(2);
  EXPECT_EQ(deactivated->ticks, 2);
}

// Switches its own object back on whenever it is switched off.
struct Reviver : BehaviourT<Reviver> {
  void OnDisable() override {
    if (!IsDestroyed()) gameObject().SetActive(true);
  }
};

TEST_F(FrameTest, AnOnDisableThatReactivatesTheObjectKeepsItsRoutinesRunning) {
  GameObject* go = scene().CreateGameObject("Go");
  go->AddComponent<Reviver>();
  auto* counter = go->AddComponent<Counter>();
  Frames(2);
  ASSERT_EQ(counter->ticks, 1);
  go->SetActive(false);
  EXPECT_TRUE(go->activeInHierarchy());
  Frames(2);
  EXPECT_EQ(counter->ticks, 3) << "the object never went inactive, so its routine goes on";
}

// Ends its object's activity in the first run of its routine, before the first wait.
struct EarlyQuitter : BehaviourT<EarlyQuitter> {
  enum class How { StopAll, Deactivate, Destroy } how = How::StopAll;
  static inline int resumed = 0;
  void Start() override { StartRoutine(Run()); }
  Routine Run() {
    switch (how) {
      case How::StopAll: StopAllRoutines(); break;
      case How::Deactivate: gameObject().SetActive(false); break;
      case How::Destroy: scene().Destroy(&gameObject()); break;
    }
    co_await NextFrame();
    ++resumed;
  }
};

TEST_F(FrameTest, ARoutineEndedDuringItsFirstRunIsNeverResumed) {
  for (auto how : {EarlyQuitter::How::StopAll, EarlyQuitter::How::Deactivate, EarlyQuitter::How::Destroy}) {
    EarlyQuitter::resumed = 0;
    GameObject* go = scene().CreateGameObject("Quitter");
    go->AddComponent<EarlyQuitter>()->how = how;
    Handle<GameObject> h(go);
    Frames(2);
    if (h) go->SetActive(true);  // coming back does not bring a stopped routine back
    Frames(2);
    EXPECT_EQ(EarlyQuitter::resumed, 0) << "case " << static_cast<int>(how);
    if (h) scene().Destroy(go);
    Frames(1);
  }
}

struct SelfDestroyer : BehaviourT<SelfDestroyer> {
  int after = 0;
  void Start() override { StartRoutine(Run()); }
  Routine Run() {
    co_await NextFrame();
    scene().Destroy(&gameObject());
    ++after;  // the routine finishes its step; it is not resumed again
    co_await NextFrame();
    ++after;
  }
};

TEST_F(FrameTest, ARoutineMayDestroyItsOwnObject) {
  auto* s = scene().CreateGameObject("S")->AddComponent<SelfDestroyer>();
  Handle<SelfDestroyer> h(s);
  Frames(2);
  EXPECT_FALSE(h);
  Frames(3);
  EXPECT_EQ(scene().objectCount(), 0u);
}

TEST_F(FrameTest, DelayedDestroyHappensAtTheEndOfTheFrameItFallsDue) {
  GameObject* go = scene().CreateGameObject("Bullet");
  GameObject* comp = scene().CreateGameObject("Holder");
  auto* m = comp->AddComponent<Counter>();
  Handle<GameObject> h(go);
  Handle<Counter> hm(m);
  scene().Destroy(go, 0.5f);
  scene().Destroy(m, 0.25f);
  scene().Destroy(go, 2.0f);  // a later second request changes nothing
  Frames(14);
  EXPECT_TRUE(hm);
  Frames(1);  // frame 15: 0.25 s
  EXPECT_FALSE(hm);
  EXPECT_FALSE(comp->IsDestroyed());
  Frames(14);
  EXPECT_TRUE(h) << "still there after 29 frames";
  Frames(1);
  EXPECT_FALSE(h) << "gone at the end of frame 30";
  EXPECT_EQ(scene().objectCount(), 1u);
  // Destroying something already destroyed, or nothing, is harmless.
  scene().Destroy(nullptr);
  scene().Destroy(nullptr, 1.0f);
  Frames(1);
}

}  // namespace
}  // namespace engine
