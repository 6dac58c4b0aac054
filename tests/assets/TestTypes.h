#pragma once
// Small component and asset types that the asset tests register, covering
// every kind of field a scene can set.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Layers.h"

namespace assets_test {

// A plain data asset loaded from colour files.
struct TestColor {
  engine::Color color;
  int id = -1;
};

// A value struct inside a list field, holding a reference.
struct TestCall {
  engine::Handle<engine::Transform> target;
  std::string operation;
};

enum class TestMode { Idle = 0, Run = 1, Fly = 2 };

// A behaviour with one field of each kind and a few bound operations.
class TestMover : public engine::BehaviourT<TestMover> {
 public:
  float speed = 0;
  int count = 0;
  std::string label;
  bool flag = false;
  engine::Vec3 offset;
  engine::Quat turn;
  engine::Color tint;
  TestMode mode = TestMode::Idle;
  uint32_t mask = 0;
  float pair[2] = {0, 0};
  engine::AnimationCurve curve;
  engine::Handle<engine::Transform> target;
  engine::Handle<engine::GameObject> other;
  engine::Handle<TestMover> buddy;
  engine::Handle<engine::GameObject> prefab;
  std::vector<engine::Handle<engine::Transform>> targets;
  std::shared_ptr<const TestColor> color;
  std::vector<std::shared_ptr<const TestColor>> colors;
  std::vector<TestCall> calls;

  int pings = 0;
  void Ping() { ++pings; }
  void SetCount(int c) { count = c; }
  void SetSpeed(float s) { speed = s; }
  void SetFlag(bool f) { flag = f; }
  void SetLabel(const std::string& l) { label = l; }
};

// A component that derives state from its fields after loading, as a collider would.
class MassBody : public engine::ComponentT<MassBody> {
 public:
  float mass = 1;
  float massSeenOnLoad = -1;  // what OnLoaded saw: the final value after overrides
  int loadedCalls = 0;
};

// A panel with colours whose alpha is drawn (flash, fades), one whose alpha
// means nothing (shade), and a reference that its post-load check requires.
class TestPanel : public engine::BehaviourT<TestPanel> {
 public:
  engine::Color flash;
  std::vector<engine::Color> fades;
  engine::Color shade;
  engine::Handle<TestMover> mover;
  void Show() {}
};

// A component that its post-load check refuses without its colour asset.
class TestSwatch : public engine::ComponentT<TestSwatch> {
 public:
  std::shared_ptr<const TestColor> tone;
};

// Registers the types above (idempotent).
void RegisterTestTypes();
// The fixtures folder.
std::string Fixtures();

// A test of loading: the test types registered and the fixtures' layer file read first, the
// layers put back after.
class FixtureLayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestTypes();
    std::string err;
    ASSERT_TRUE(engine::Layers::Load(Fixtures() + "/layers.json", &err)) << err;
  }
  void TearDown() override { engine::Layers::Reset(); }
};

}  // namespace assets_test
