// The type registry: bound operations by name, registration rules, and
// inherited registrations.
#include <gtest/gtest.h>

#include "TestTypes.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/Scene.h"

using namespace engine;
using namespace assets_test;

namespace {

// Each test gets a new scene holding one TestMover on an object named Mover, the name the error
// messages are checked for. The registry is reached through static calls rather than through the
// scene, so registrations carry over from test to test and SetUp repeats them.
class TypeRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestTypes();
    scene_ = std::make_unique<Scene>();
    mover_ = scene_->CreateGameObject("Mover")->AddComponent<TestMover>();
  }
  std::unique_ptr<Scene> scene_;
  // Points into scene_, which owns the component, so it is valid only while that scene lives.
  TestMover* mover_ = nullptr;
};

TEST_F(TypeRegistryTest, InvokeCallsBoundOperationsWithTheirArgument) {
  std::string err;
  EXPECT_TRUE(TypeRegistry::Invoke(*mover_, "Ping", {}, &err)) << err;
  EXPECT_TRUE(TypeRegistry::Invoke(*mover_, "SetCount", 7, &err)) << err;
  EXPECT_TRUE(TypeRegistry::Invoke(*mover_, "SetSpeed", 2.5f, &err)) << err;
  EXPECT_TRUE(TypeRegistry::Invoke(*mover_, "SetSpeed", 3, &err)) << err;  // an int fits a float
  EXPECT_TRUE(TypeRegistry::Invoke(*mover_, "SetFlag", true, &err)) << err;
  EXPECT_TRUE(TypeRegistry::Invoke(*mover_, "SetLabel", std::string("go"), &err)) << err;
  EXPECT_EQ(mover_->pings, 1);
  EXPECT_EQ(mover_->count, 7);
  // The int 3 came after 2.5 and replaced it, so this also proves the int was converted and
  // stored.
  EXPECT_FLOAT_EQ(mover_->speed, 3.0f);
  EXPECT_TRUE(mover_->flag);
  EXPECT_EQ(mover_->label, "go");
}

TEST_F(TypeRegistryTest, InvokeRefusesUnknownOperationsAndArgumentsThatDoNotFit) {
  struct Case {
    const char* op;
    Argument arg;
    const char* message;
  };
  // Conversion goes one way: an int is accepted for a float in the test above, but 1.5f is refused
  // for an int rather than cut to 1.
  const Case cases[] = {
      {"Explode", {}, "TestMover has no bound operation 'Explode'"},
      {"SetCount", {}, "SetCount takes an int, was given no argument"},
      {"SetCount", 1.5f, "SetCount takes an int, was given a float"},
      {"SetFlag", std::string("yes"), "SetFlag takes a bool, was given a string"},
      {"Ping", 3, "Ping takes no argument, was given an int"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_FALSE(TypeRegistry::Invoke(*mover_, c.op, c.arg, &err)) << c.op;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_NE(err.find("'Mover'"), std::string::npos) << "the message names the object: " << err;
  }
  // A refused call must not run the operation at all: Ping given 3 leaves pings at 0, and SetCount
  // given 1.5f leaves count at 0.
  EXPECT_EQ(mover_->pings, 0);
  EXPECT_EQ(mover_->count, 0);
  ArgKind kind;
  EXPECT_TRUE(TypeRegistry::HasOperation(*mover_, "SetLabel", &kind));
  EXPECT_EQ(kind, ArgKind::String);
  EXPECT_FALSE(TypeRegistry::HasOperation(*mover_, "Explode"));
}

// A base with registered fields and a derived type that takes them over.
class ShapeBase : public Component {
 public:
  bool isTrigger = false;
  int hits = 0;
  void Hit() { ++hits; }
};
class RoundShape : public ComponentT<RoundShape, ShapeBase> {
 public:
  float radius = 0.5f;
};
class Unregistered : public ComponentT<Unregistered> {};

TEST_F(TypeRegistryTest, DerivedTypesTakeOverBaseFieldsAndOperations) {
  TypeRegistry::Register<ShapeBase>("ShapeBase").Field("isTrigger", &ShapeBase::isTrigger).Operation("Hit", &ShapeBase::Hit);
  // Only radius is named here; isTrigger and Hit come from ShapeBase through Base.
  TypeRegistry::Register<RoundShape>("RoundShape").Base<ShapeBase>().Field("radius", &RoundShape::radius);
  const TypeInfo* base = TypeRegistry::Find("ShapeBase");
  const TypeInfo* round = TypeRegistry::Find("RoundShape");
  ASSERT_TRUE(base && round);
  EXPECT_FALSE(base->create) << "an abstract-like base cannot be added from a scene";
  EXPECT_TRUE(round->create);
  EXPECT_TRUE(round->FindField("isTrigger"));
  EXPECT_TRUE(round->FindField("radius"));
  auto* r = scene_->CreateGameObject("R")->AddComponent<RoundShape>();
  // Lookup by the object's own type gives the very same entry as lookup by name, not a copy.
  EXPECT_EQ(TypeRegistry::FindFor(*r), round);
  EXPECT_TRUE(TypeRegistry::Invoke(*r, "Hit"));
  EXPECT_EQ(r->hits, 1);
  // An unregistered type cannot be reached by name.
  auto* u = scene_->CreateGameObject("U")->AddComponent<Unregistered>();
  std::string err;
  // The type is looked for before the operation, so the error is about the missing registration
  // and not about Hit.
  EXPECT_FALSE(TypeRegistry::Invoke(*u, "Hit", {}, &err));
  EXPECT_NE(err.find("not registered"), std::string::npos) << err;
}

TEST_F(TypeRegistryTest, RegisteringAgainReplacesButNamesStayUnique) {
  // Registration functions may run twice (each test registers again): same name, same type.
  RegisterTestTypes();
  // TestMover has 19 settable fields, with pair counted as one and pings left out. Registering
  // twice must replace them; adding them again would give 38.
  EXPECT_EQ(TypeRegistry::Find("TestMover")->fields.size(), 19u);
  // A clash is refused both ways: a name already held by another type, and a type already
  // registered under another name. The last check shows that the refused call left the TestMover
  // entry alone.
  EXPECT_THROW(TypeRegistry::Register<MassBody>("TestMover"), std::logic_error);
  EXPECT_THROW(TypeRegistry::Register<MassBody>("AnotherName"), std::logic_error);
  EXPECT_EQ(TypeRegistry::Find("TestMover")->type, std::type_index(typeid(TestMover)));
}

}  // namespace
