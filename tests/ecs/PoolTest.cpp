#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ecs/World.h"

namespace engine::ecs {
namespace {

struct Motion {
  float speed;
  int steps;
  bool running;
  float scale = 1.0f;
};
struct Label {
  std::string text;
  std::unique_ptr<int> handle;  // move-only member: the pool must move, never copy
};
struct Marker {};
struct Other {};

TEST(Pool, AddGivesADefaultRecordThatGetWrites) {
  World world;
  auto& motion = world.GetPool<Motion>();
  const int e = world.NewEntity();
  Motion& added = motion.Add(e);
  EXPECT_EQ(added.speed, 0.0f);
  EXPECT_EQ(added.steps, 0);
  EXPECT_FALSE(added.running);
  EXPECT_EQ(added.scale, 1.0f);
  motion.Get(e).steps = 4;
  EXPECT_EQ(motion.Get(e).steps, 4);
  EXPECT_TRUE(motion.Has(e));
  EXPECT_EQ(&world.GetPool<Motion>(), &motion);
}

TEST(Pool, RemovingKeepsEveryOtherEntitysRecord) {
  World world;
  auto& labels = world.GetPool<Label>();
  auto& markers = world.GetPool<Marker>();
  std::vector<int> entities;
  for (int i = 0; i < 8; ++i) {
    const int e = world.NewEntity();
    markers.Add(e);  // keeps the entity alive when its label goes
    Label& label = labels.Add(e);
    label.text = "label number " + std::to_string(i) + " long enough to live on the heap";
    label.handle = std::make_unique<int>(i);
    entities.push_back(e);
  }
  // Remove from the front, the middle and the back of the dense array.
  for (int i : {0, 4, 7}) labels.Del(entities[i]);
  EXPECT_EQ(labels.GetCount(), 5);
  for (int i = 0; i < 8; ++i) {
    const bool removed = i == 0 || i == 4 || i == 7;
    ASSERT_EQ(labels.Has(entities[i]), !removed) << i;
    EXPECT_TRUE(world.IsAlive(entities[i]));
    if (removed) continue;
    const Label& label = labels.Get(entities[i]);
    EXPECT_EQ(label.text, "label number " + std::to_string(i) + " long enough to live on the heap");
    ASSERT_TRUE(label.handle);
    EXPECT_EQ(*label.handle, i);
  }
  // Re-adding after removal gives a fresh record, not the old one.
  Label& again = labels.Add(entities[4]);
  EXPECT_TRUE(again.text.empty());
  EXPECT_FALSE(again.handle);
}

TEST(Pool, RemovingTheLastComponentDeletesTheEntity) {
  World world;
  auto& motion = world.GetPool<Motion>();
  auto& markers = world.GetPool<Marker>();
  const int e = world.NewEntity();
  motion.Add(e);
  markers.Add(e);
  EXPECT_EQ(world.GetComponentsCount(e), 2);
  motion.Del(e);
  EXPECT_TRUE(world.IsAlive(e));
  EXPECT_EQ(world.GetComponentsCount(e), 1);
  markers.Del(e);
  EXPECT_FALSE(world.IsAlive(e));
  EXPECT_EQ(world.GetEntitiesCount(), 0);
  // The id goes back to the free list like any deleted one.
  EXPECT_EQ(world.NewEntity(), e);
}

TEST(Pool, TagsAreAddedTestedAndRemovedLikeRecords) {
  World world;
  auto& markers = world.GetPool<Marker>();
  auto& others = world.GetPool<Other>();
  const int a = world.NewEntity();
  const int b = world.NewEntity();
  markers.Add(a);
  markers.Add(b);
  others.Add(b);
  EXPECT_TRUE(markers.Has(a));
  EXPECT_FALSE(others.Has(a));
  EXPECT_EQ(markers.GetCount(), 2);
  markers.Del(b);
  EXPECT_FALSE(markers.Has(b));
  EXPECT_TRUE(others.Has(b));
  EXPECT_TRUE(world.IsAlive(b));
}

// Entities 0..n-1 with a Motion whose steps field holds the entity id; every third is removed
// again, so that the dense order is no longer the order of creation.
std::vector<int> ShuffledMotions(World& world, int n) {
  auto& motion = world.GetPool<Motion>();
  auto& markers = world.GetPool<Marker>();
  std::vector<int> kept;
  for (int i = 0; i < n; ++i) {
    const int e = world.NewEntity();
    markers.Add(e);
    motion.Add(e).steps = e;
  }
  for (int e = 0; e < n; ++e) {
    if (e % 3 == 0) motion.Del(e);
    else kept.push_back(e);
  }
  return kept;
}

TEST(Pool, EachHandsOutEveryEntityOnceWithItsOwnRecord) {
  World world;
  const std::vector<int> kept = ShuffledMotions(world, 30);
  std::vector<int> seen;
  world.GetPool<Motion>().Each([&](int e, Motion& m) {
    EXPECT_EQ(m.steps, e);
    seen.push_back(e);
  });
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, kept);

  std::vector<int> tagged;
  world.GetPool<Marker>().Each([&](int e, Marker&) { tagged.push_back(e); });
  EXPECT_EQ(tagged.size(), 30u);
}

TEST(Pool, EachAllowsRemovingTheCurrentRecordAndAddingOthers) {
  World world;
  const std::vector<int> kept = ShuffledMotions(world, 30);
  auto& motion = world.GetPool<Motion>();
  auto& markers = world.GetPool<Marker>();
  std::vector<int> seen;
  std::vector<int> added;
  motion.Each([&](int e, Motion& m) {
    seen.push_back(m.steps);
    // Each visit adds a record to a new entity (the pool grows and moves its records) and
    // removes the current one; with the marker removed too, the entity itself goes.
    const int fresh = world.NewEntity();
    motion.Add(fresh).steps = -1;
    added.push_back(fresh);
    motion.Del(e);
    if (e % 2 == 0) markers.Del(e);
  });
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, kept);  // the records added during the pass were not visited
  EXPECT_EQ(motion.GetCount(), static_cast<int>(added.size()));
  for (int e : added) EXPECT_EQ(motion.Get(e).steps, -1);
}

TEST(Pool, EachStopsSafelyWhenARecordRemovesTheRest) {
  World world;
  ShuffledMotions(world, 30);
  auto& motion = world.GetPool<Motion>();
  int visits = 0;
  motion.Each([&](int, Motion&) {
    ++visits;
    const std::vector<int> all = motion.GetEntities();
    for (int e : all) motion.Del(e);
  });
  EXPECT_EQ(visits, 1);
  EXPECT_EQ(motion.GetCount(), 0);
}

// A delayed payload like the game's timers: an optional record added when the delay runs out.
template <class T>
struct Delayed {
  float delay;
  std::optional<T> component;
};

TEST(Pool, TemplatedRecordsWithOptionalPayloadsGetTheirOwnPools) {
  World world;
  const int e = world.NewEntity();
  auto& delayedLabel = world.GetPool<Delayed<Label>>();
  auto& delayedMarker = world.GetPool<Delayed<Marker>>();
  EXPECT_NE(static_cast<SparseSet*>(&delayedLabel), static_cast<SparseSet*>(&delayedMarker));
  Delayed<Label>& timer = delayedLabel.Add(e);
  EXPECT_FALSE(timer.component.has_value());
  timer.component.emplace();
  timer.component->text = std::string(64, 'p');
  delayedMarker.Add(e).delay = 1.0f;
  EXPECT_FALSE(delayedMarker.Get(e).component.has_value());
  world.GetPool<Label>().Add(e) = std::move(*delayedLabel.Get(e).component);
  delayedLabel.Del(e);
  EXPECT_EQ(world.GetPool<Label>().Get(e).text, std::string(64, 'p'));
  EXPECT_EQ(world.GetComponentsCount(e), 2);
}

TEST(PoolDeathTest, AddingATypeTheEntityAlreadyHasIsCaughtInDebugBuilds) {
  World world;
  auto& motion = world.GetPool<Motion>();
  const int e = world.NewEntity();
  motion.Add(e).steps = 9;
  // Release builds keep the existing record and do not add a second one.
  EXPECT_DEBUG_DEATH(motion.Add(e), "already has");
#ifdef NDEBUG
  EXPECT_EQ(motion.Get(e).steps, 9);
  EXPECT_EQ(motion.GetCount(), 1);
  EXPECT_EQ(world.GetComponentsCount(e), 1);
#endif
}

}  // namespace
}  // namespace engine::ecs
