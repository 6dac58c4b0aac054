/*
 * Checks how a group of systems hands out its shared object by type, calls Init and Run in the
 * order of adding, and releases what it owns. The small system types leave traces in a Shared
 * record, which they fetch from the group or hold by pointer, and the tests compare its log or
 * counter with the expected result. Shared is declared before the group in these tests, so it
 * outlives the systems whose destructors write to it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ecs/Systems.h"
#include "engine/ecs/World.h"

namespace engine::ecs {
namespace {

struct Shared {
  std::vector<std::string> log;
  // Counted apart from the log, so that releasing a Both leaves the log empty for the check after
  // Destroy.
  int destroyed = 0;
};

struct InitOnly : IInitSystem {
  void Init(Systems& systems) override { systems.GetShared<Shared>()->log.push_back("init A"); }
};

struct RunOnly : IRunSystem {
  void Run(Systems& systems) override { systems.GetShared<Shared>()->log.push_back("run B"); }
};

struct Both : IInitSystem, IRunSystem {
  explicit Both(Shared* shared) : shared(shared) {}
  // A destructor gets no Systems argument to fetch the shared object from, hence the stored
  // pointer.
  ~Both() override { ++shared->destroyed; }
  void Init(Systems& systems) override {
    shared->log.push_back("init C");
    // The group's world is the one it was built with.
    systems.GetWorld().NewEntity();
  }
  void Run(Systems&) override { shared->log.push_back("run C"); }
  Shared* shared;
};

struct Neither : ISystem {};

// Notes its release, so that the order of releases can be read.
struct Released : ISystem {
  Released(Shared* shared, std::string name) : shared(shared), name(std::move(name)) {}
  ~Released() override { shared->log.push_back("free " + name); }
  Shared* shared;
  std::string name;
};

TEST(Systems, TheSharedObjectIsHandedOutOnlyAsTheTypeItWasGivenAs) {
  World world;
  Shared shared;
  std::string other;
  const Systems withShared(world, &shared);
  const Systems withOther(world, &other);
  const Systems without(world);
  EXPECT_EQ(withShared.GetShared<Shared>(), &shared);
  // A mismatched type must give null, not the stored pointer cast to the wrong type.
  EXPECT_EQ(withShared.GetShared<std::string>(), nullptr) << "read as what it is not";
  EXPECT_EQ(withOther.GetShared<Shared>(), nullptr);
  EXPECT_EQ(withOther.GetShared<std::string>(), &other);
  EXPECT_EQ(without.GetShared<Shared>(), nullptr);
}

TEST(Systems, InitAndRunFollowTheOrderOfAdding) {
  World world;
  Shared shared;
  Systems group(world, &shared);
  group.Add(std::make_unique<RunOnly>())
      .Add(std::make_unique<Both>(&shared))
      .Add(std::make_unique<Neither>())
      .Add(std::make_unique<InitOnly>());
  EXPECT_EQ(&group.GetWorld(), &world);
  EXPECT_EQ(group.GetShared<Shared>(), &shared);
  EXPECT_EQ(group.GetCount(), 4);

  group.Init();
  // RunOnly and Neither leave no entry here; Both was added second and InitOnly fourth, so C comes
  // before A.
  EXPECT_EQ(shared.log, (std::vector<std::string>{"init C", "init A"}));
  // The single entity comes from Both::Init, which reaches this world through the group.
  EXPECT_EQ(world.GetEntitiesCount(), 1);
  shared.log.clear();
  group.Run();
  group.Run();
  EXPECT_EQ(shared.log, (std::vector<std::string>{"run B", "run C", "run B", "run C"}));
}

TEST(Systems, DestroyReleasesTheSystemsOnce) {
  World world;
  Shared shared;
  {
    Systems group(world, &shared);
    group.Add(std::make_unique<Both>(&shared)).Add(std::make_unique<Both>(&shared));
    group.Destroy();
    EXPECT_EQ(shared.destroyed, 2);
    EXPECT_EQ(group.GetCount(), 0);
    group.Run();  // nothing left to run
    EXPECT_TRUE(shared.log.empty());
  }
  EXPECT_EQ(shared.destroyed, 2);  // the destructor does not release them again
  {
    Systems group(world, &shared);
    group.Add(std::make_unique<Both>(&shared));
  }
  // Two from the first group plus one from this scope, with no call to Destroy.
  EXPECT_EQ(shared.destroyed, 3);  // a group going out of scope releases its systems
}

// A later system may lean on an earlier one to the end: it goes first.
TEST(Systems, DestroyReleasesTheLastAddedFirst) {
  World world;
  Shared shared;
  Systems group(world, &shared);
  group.Add(std::make_unique<Released>(&shared, "a"))
      .Add(std::make_unique<Released>(&shared, "b"))
      .Add(std::make_unique<Released>(&shared, "c"));
  group.Destroy();
  // Read while the group is still in scope, so the order is that of Destroy itself.
  EXPECT_EQ(shared.log, (std::vector<std::string>{"free c", "free b", "free a"}));
}

}  // namespace
}  // namespace engine::ecs
