#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"

using engine::Animator;
using engine::AnimatorController;
using engine::FrameLoop;
using engine::GameObject;
using engine::SceneManager;

namespace {

// What the runner's hand behaviour does in the game: records the two throw events,
// and Drop lets the next throw start.
struct Thrower : engine::BehaviourT<Thrower> {
  std::vector<std::string> calls;
  void Charge() { calls.push_back("Charge"); }
  void Drop() {
    calls.push_back("Drop");
    gameObject().GetComponent<Animator>()->SetBool("Drop", false);
  }
};

std::shared_ptr<const AnimatorController> Controller(const std::string& text) {
  std::string err;
  auto c = AnimatorController::FromJson(nlohmann::json::parse(text), "test.json", &err);
  EXPECT_TRUE(c) << err;
  return c;
}

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string err;
    runnerController = AnimatorController::Load(DEFLECT_TEST_DATA "/runner.json", &err);
    ASSERT_TRUE(runnerController) << err;
    // Stands in for the type registry: delivers events to the object's Thrower.
    Animator::eventHandler = [this](GameObject& go, const std::string& op, const engine::AnimationEventArg& arg) {
      events.push_back(op);
      args.push_back(arg);
      Thrower* t = go.GetComponent<Thrower>();
      if (!t) return false;
      if (op == "Charge") t->Charge();
      else if (op == "Drop") t->Drop();
      else if (hook) hook(go, op);
      return true;
    };
    auto s = std::make_unique<engine::Scene>();
    runner = s->CreateGameObject("Runner");
    spine = &s->CreateGameObject("Spine", &runner->transform())->transform();
    arm = &s->CreateGameObject("Arm", spine)->transform();
    anim = runner->AddComponent<Animator>();
    anim->controller = runnerController;
    thrower = runner->AddComponent<Thrower>();
    scene = s.get();
    SceneManager::SetActiveScene(std::move(s));
    FrameLoop::Reset();
  }
  void TearDown() override {
    SceneManager::Shutdown();
    Animator::eventHandler = nullptr;
  }
  void Frames(int n, float dt = 0.125f) {
    for (int i = 0; i < n; ++i) FrameLoop::Frame(dt);
  }
  // Puts a different controller on the runner.
  void Use(const std::string& text) { anim->controller = Controller(text); }

  std::shared_ptr<AnimatorController> runnerController;
  engine::Scene* scene = nullptr;
  GameObject* runner = nullptr;
  engine::Transform* spine = nullptr;
  engine::Transform* arm = nullptr;
  Animator* anim = nullptr;
  Thrower* thrower = nullptr;
  std::vector<std::string> events;
  std::vector<engine::AnimationEventArg> args;
  std::function<void(GameObject&, const std::string&)> hook;  // for events other than Charge / Drop
};

// One looping state that raises "Edge" at the start of each pass and "Tick" half way.
const char* kTicker = R"({
  "clips": {"Loop": {"length": 1, "loop": true,
                     "events": [{"time": 0.5, "function": "Tick", "int": 7}, {"time": 0, "function": "Edge"}]}},
  "states": [{"name": "Loop", "clip": "Loop"}, {"name": "Other"}]})";


TEST_F(AnimatorTest, TransitionsFollowParameterChanges) {
  EXPECT_EQ(anim->currentStateName(), "Idle");
  EXPECT_EQ(anim->GetInteger("Run"), 0);
  Frames(1);
  EXPECT_EQ(anim->currentStateName(), "Idle");

  anim->SetInteger("Run", 1);
  Frames(1);
  EXPECT_EQ(anim->currentStateName(), "Run");
  anim->SetInteger("Run", 0);
  Frames(1);
  EXPECT_EQ(anim->currentStateName(), "Idle");

  // A transition from any state reaches its target once and then lets it play on.
  anim->SetInteger("Win", 1);
  Frames(1);
  EXPECT_EQ(anim->currentStateName(), "Win");
  Frames(3);
  EXPECT_EQ(anim->currentStateName(), "Win");
  EXPECT_FLOAT_EQ(anim->normalizedTime(), 3 * 0.125f * 0.5f / 2.0f);  // state speed 0.5, clip of 2 s
}

TEST_F(AnimatorTest, ConditionModesCompareAsNamed) {
  struct Case {
    const char* type;
    const char* mode;
    const char* value;  // JSON text of the condition's value, or "" for bool modes
    int set;            // the parameter's value (0 / 1 for bools)
    bool moves;
  };
  const Case cases[] = {
      {"int", "equals", "2", 2, true},   {"int", "equals", "2", 3, false},
      {"int", "notEqual", "2", 3, true}, {"int", "notEqual", "2", 2, false},
      {"int", "greater", "2", 3, true},  {"int", "greater", "2", 2, false},
      {"int", "less", "2", 1, true},     {"int", "less", "2", 2, false},
      {"bool", "true", "", 1, true},     {"bool", "true", "", 0, false},
      {"bool", "false", "", 0, true},    {"bool", "false", "", 1, false},
  };
  for (const Case& c : cases) {
    std::string value = *c.value ? std::string(", \"value\": ") + c.value : "";
    Use(std::string(R"({"parameters": [{"name": "P", "type": ")") + c.type + R"("}],
      "states": [{"name": "A"}, {"name": "B"}],
      "transitions": [{"from": "A", "to": "B",
                       "conditions": [{"parameter": "P", "mode": ")" + c.mode + "\"" + value + "}]}]}");
    if (std::string(c.type) == "int") anim->SetInteger("P", c.set);
    else anim->SetBool("P", c.set != 0);
    Frames(1);
    EXPECT_EQ(anim->currentStateName(), c.moves ? "B" : "A") << c.type << " " << c.mode << " " << c.value << " with "
                                                             << c.set;
  }
}

TEST_F(AnimatorTest, PlaybackSpeedScalesTheClip) {
  struct Case {
    float animatorSpeed, stateSpeed;
    int framesToFinish;  // frames of 0.125 s until a clip of 1 s has played once
  };
  const Case cases[] = {{2, 1, 4}, {1, 2, 4}, {1, 1, 8}, {0.5f, 1, 16}, {2, 0.5f, 8}};
  for (const Case& c : cases) {
    Use(R"({"clips": {"One": {"length": 1}},
            "states": [{"name": "A", "clip": "One", "speed": )" + std::to_string(c.stateSpeed) + R"(}, {"name": "Done"}],
            "transitions": [{"from": "A", "to": "Done", "exitTime": 1}]})");
    anim->speed = c.animatorSpeed;
    Frames(c.framesToFinish - 1);
    EXPECT_EQ(anim->currentStateName(), "A") << "speed " << c.animatorSpeed << " x " << c.stateSpeed;
    Frames(1);
    EXPECT_EQ(anim->currentStateName(), "Done") << "speed " << c.animatorSpeed << " x " << c.stateSpeed;
  }
}

TEST_F(AnimatorTest, ExtremeSpeedsAndLengthsKeepTheClockANumber) {
  // Every value here loads; the stepping must neither spin for ever nor wrap the pass count.
  struct Case {
    const char* length;
    bool loop;
    const char* stateSpeed;
    float animatorSpeed;
  };
  const Case cases[] = {
      {"1", true, "1e12", 1},        {"1", true, "-1e12", 1},      {"1e-30", true, "1", 1},
      {"1e-30", false, "1", 1},      {"1e-30", true, "-1", 1},     {"3.4e38", true, "3.4e38", 3.4e38f},
      {"1", true, "3.4e38", 3.4e38f}, {"1", true, "-3.4e38", 3.4e38f}, {"1", false, "3.4e38", 3.4e38f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("length ") + c.length + (c.loop ? " looping" : "") + ", speed " + c.stateSpeed);
    Use(std::string(R"({"clips": {"C": {"length": )") + c.length + R"(, "loop": )" + (c.loop ? "true" : "false") +
        R"(, "events": [{"time": 0, "function": "Edge"}]}},
            "states": [{"name": "A", "clip": "C", "speed": )" + c.stateSpeed + "}]}");
    anim->speed = c.animatorSpeed;
    events.clear();
    float last = 0;
    for (int i = 0; i < 4; ++i) {
      anim->Advance(0.125f);
      const float t = anim->normalizedTime();
      ASSERT_TRUE(std::isfinite(t)) << "step " << i;
      EXPECT_GE(t, 0) << "step " << i;
      // Forward, progress never goes back, even once the pass count is at its ceiling.
      if (c.stateSpeed[0] != '-') {
        EXPECT_GE(t, last) << "step " << i;
      }
      last = t;
    }
    // A step may raise a looping clip's events many times, but only a bounded number.
    EXPECT_LE(events.size(), 4u * 66u);
  }
  // No clip at all: the clock still stays a number.
  Use(R"({"states": [{"name": "A", "speed": 3.4e38}]})");
  anim->speed = 3.4e38f;
  for (int i = 0; i < 3; ++i) anim->Advance(0.125f);
  EXPECT_EQ(anim->normalizedTime(), 1);
}

TEST_F(AnimatorTest, ThrowEventsReachTheBoundOperationsOnceAtTheirTimes) {
  anim->SetBool("Drop", true);
  Frames(1);  // Idle -> Throw
  ASSERT_EQ(anim->currentStateName(), "Throw");
  Frames(1);  // 0.125 s into the throw
  EXPECT_TRUE(thrower->calls.empty());
  Frames(1);  // 0.25 s: Charge is due
  EXPECT_EQ(thrower->calls, std::vector<std::string>({"Charge"}));
  Frames(3);  // 0.625 s
  EXPECT_EQ(thrower->calls.size(), 1u);
  Frames(1);  // 0.75 s: Drop, which also lowers the "Drop" parameter
  EXPECT_EQ(thrower->calls, std::vector<std::string>({"Charge", "Drop"}));
  EXPECT_FALSE(anim->GetBool("Drop"));
  Frames(2);  // the clip ends and its exit time leads back to Idle
  EXPECT_EQ(anim->currentStateName(), "Idle");
  Frames(10);
  EXPECT_EQ(thrower->calls.size(), 2u) << "a finished clip raises nothing more";
  EXPECT_EQ(anim->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, LoopingClipRaisesItsEventsOnEveryPass) {
  Use(kTicker);
  Frames(23);  // 2.875 s: three passes of 1 s, short of the fourth one's start
  const std::vector<std::string> threePasses = {"Edge", "Tick", "Edge", "Tick", "Edge", "Tick"};
  EXPECT_EQ(events, threePasses);
  ASSERT_FALSE(args.empty());
  EXPECT_EQ(args[1].kind, engine::AnimationEventArg::Kind::Int);
  EXPECT_EQ(args[1].intValue, 7);

  // One large step over the same span raises the same events, in the same order.
  events.clear();
  anim->Play("Loop");
  anim->Advance(2.75f);
  EXPECT_EQ(events, threePasses);
  EXPECT_FLOAT_EQ(anim->normalizedTime(), 2.75f);
}

TEST_F(AnimatorTest, LargeStepRaisesEachCrossedEventOnceInTimeOrder) {
  anim->Play("Throw");
  anim->Advance(0.9f);  // crosses 0.25 and 0.75; the file lists Drop first
  EXPECT_EQ(thrower->calls, std::vector<std::string>({"Charge", "Drop"}));
  anim->Advance(5.0f);
  EXPECT_EQ(thrower->calls.size(), 2u);
}

TEST_F(AnimatorTest, AnOperationThatChangesTheAnimatorEndsTheStep) {
  Use(R"({"clips": {"C": {"length": 1, "events": [{"time": 0.1, "function": "First"},
                                                    {"time": 0.2, "function": "Second"}]}},
          "states": [{"name": "A", "clip": "C"}, {"name": "B"}]})");
  struct Case {
    const char* name;
    std::function<void(GameObject&)> act;
  };
  const Case cases[] = {
      {"plays another state", [](GameObject& go) { go.GetComponent<Animator>()->Play("B"); }},
      {"switches the animator off", [](GameObject& go) { go.GetComponent<Animator>()->SetEnabled(false); }},
      {"destroys the object", [this](GameObject& go) { scene->Destroy(&go); }},
  };
  for (const Case& c : cases) {
    events.clear();
    anim->Play("A");
    hook = [&](GameObject& go, const std::string& op) {
      if (op == "First") c.act(go);
    };
    anim->Advance(0.5f);
    EXPECT_EQ(events, std::vector<std::string>({"First"})) << c.name;
    if (!runner->IsDestroyed()) anim->SetEnabled(true);
  }
}

TEST_F(AnimatorTest, DisabledAnimatorStandsStill) {
  Frames(2);
  const float t = anim->normalizedTime();
  const engine::Quat pose = spine->localRotation();
  anim->SetEnabled(false);
  anim->SetBool("Drop", true);
  Frames(8);
  EXPECT_EQ(anim->currentStateName(), "Idle");
  EXPECT_EQ(anim->normalizedTime(), t);
  EXPECT_EQ(spine->localRotation(), pose);

  // An object switched off holds its animator too; switched on, it carries on from where it was.
  anim->SetEnabled(true);
  runner->SetActive(false);
  Frames(8);
  EXPECT_EQ(anim->currentStateName(), "Idle");
  runner->SetActive(true);
  Frames(1);
  EXPECT_EQ(anim->currentStateName(), "Throw");
  Frames(20);
  EXPECT_EQ(thrower->calls, std::vector<std::string>({"Charge", "Drop"}));
}

TEST_F(AnimatorTest, PlayJumpsToTheStateFromItsStart) {
  Frames(3);
  anim->Play("Win");
  EXPECT_EQ(anim->currentStateName(), "Win");
  EXPECT_EQ(anim->normalizedTime(), 0.0f);
  Frames(2);
  EXPECT_GT(anim->normalizedTime(), 0.0f);
  anim->Play("Win");  // playing the current state starts it over
  EXPECT_EQ(anim->normalizedTime(), 0.0f);
  anim->Play("NoSuchState");
  EXPECT_EQ(anim->currentStateName(), "Win");
}

TEST_F(AnimatorTest, PoseFollowsTheCurvesOfNamedChildren) {
  Frames(4);  // half way through Idle, whose spine turns 0 -> 90 degrees at a steady rate
  EXPECT_NEAR(spine->localEulerAngles().y, 45.0f, 1e-3f);
  anim->SetInteger("Run", 1);
  Frames(1);
  Frames(2);  // 0.25 s into Run: the arm ("Spine/Arm") is half way along z
  EXPECT_NEAR(arm->localPosition().z, 0.5f, 1e-4f);
  EXPECT_EQ(arm->localPosition().x, 0.0f);  // axes without a curve are left alone
}

TEST_F(AnimatorTest, CopiedAnimatorStartsFromTheDefaults) {
  anim->SetInteger("Win", 1);
  Frames(2);
  ASSERT_EQ(anim->currentStateName(), "Win");
  GameObject* copy = scene->Instantiate(*runner);
  Animator* copied = copy->GetComponent<Animator>();
  EXPECT_EQ(copied->currentStateName(), "Idle");
  EXPECT_EQ(copied->GetInteger("Win"), 0);
  // The copy animates its own children, not the original's.
  Frames(4);
  EXPECT_NEAR(copy->transform().Find("Spine")->localEulerAngles().y, 45.0f, 1e-3f);
}

TEST_F(AnimatorTest, UnknownParametersAreIgnored) {
  anim->SetInteger("Drop", 1);  // a bool, not an int
  anim->SetBool("Speed", true);
  EXPECT_FALSE(anim->GetBool("Drop"));
  EXPECT_EQ(anim->GetInteger("Speed"), 0);
  Frames(1);
  EXPECT_EQ(anim->currentStateName(), "Idle");
}

}  // namespace
