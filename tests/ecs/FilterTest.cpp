/*
 * Checks that filters list exactly the entities whose components match their included and excluded
 * types, above all when components change while a filter is being iterated. A range-for over a
 * filter is a pass that locks it: entities that stop matching are skipped at once, but the stored
 * list and its count change only when the outermost pass ends. Tests therefore copy the list first
 * to know the visiting order, make changes from inside the loop, and compare the visited ids and
 * the final members. The last test repeats this with random changes against a plain scan of the
 * pools.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/ecs/World.h"

namespace engine::ecs {
namespace {

struct A {
  int value;
};
struct B {
  int value;
};
struct C {};  // a tag
struct D {
  int value;
};

// Collecting the members is itself a pass over the filter. The result is sorted because tests
// compare sets of ids, and the order inside a filter is not part of what they check.
std::vector<int> Members(Filter& filter) {
  std::vector<int> out;
  for (int e : filter) out.push_back(e);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<int> Sorted(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  return v;
}

class FilterTest : public ::testing::Test {
 protected:
  // n entities that have A (value = index), none of the other types.
  std::vector<int> MakeWithA(int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
      const int e = world.NewEntity();
      a.Add(e).value = i;
      out.push_back(e);
    }
    return out;
  }

  // The world must be declared before the pool references: members are initialised in declaration
  // order, and each reference below comes from a call on it.
  World world;
  Pool<A>& a = world.GetPool<A>();
  Pool<B>& b = world.GetPool<B>();
  Pool<C>& c = world.GetPool<C>();
  Pool<D>& d = world.GetPool<D>();
};

TEST_F(FilterTest, MembershipFollowsIncludedAndExcludedTypes) {
  // These four filters exist before the entity does, so their contents can come only from updates
  // made as components are added and removed.
  auto& withA = world.Filter<Inc<A>>();
  auto& withAB = world.Filter<Inc<A, B>>();
  auto& aNotC = world.Filter<Inc<A>, Exc<C>>();
  auto& aNotCD = world.Filter<Inc<A>, Exc<C, D>>();

  const int e = world.NewEntity();
  EXPECT_TRUE(Members(withA).empty());
  a.Add(e);
  EXPECT_EQ(Members(withA), std::vector<int>{e});
  EXPECT_TRUE(Members(withAB).empty());
  EXPECT_EQ(Members(aNotC), std::vector<int>{e});
  b.Add(e);
  EXPECT_EQ(Members(withAB), std::vector<int>{e});
  c.Add(e);
  EXPECT_TRUE(Members(aNotC).empty());
  EXPECT_TRUE(Members(aNotCD).empty());
  // D goes on before C comes off, so removing C lets the entity into the filter that excludes C
  // alone, while D still keeps it out of the one that excludes both.
  d.Add(e);
  c.Del(e);
  EXPECT_EQ(Members(aNotC), std::vector<int>{e});
  EXPECT_TRUE(Members(aNotCD).empty());
  d.Del(e);
  EXPECT_EQ(Members(aNotCD), std::vector<int>{e});
  a.Del(e);
  EXPECT_TRUE(Members(withA).empty());
  EXPECT_TRUE(Members(aNotC).empty());
  EXPECT_TRUE(world.IsAlive(e));  // still has B
  world.DelEntity(e);
  EXPECT_TRUE(Members(withAB).empty());
}

TEST_F(FilterTest, IsCachedAndFilledFromExistingEntities) {
  const auto entities = MakeWithA(4);
  b.Add(entities[1]);
  b.Add(entities[2]);
  c.Add(entities[2]);
  // Made after the components, so it has to be filled by looking at existing entities. Entities 1
  // and 2 have both A and B, but 2 also has C, which leaves entity 1.
  auto& filter = world.Filter<Inc<A, B>, Exc<C>>();
  EXPECT_EQ(Members(filter), std::vector<int>{entities[1]});
  Filter* again = &world.Filter<Inc<A, B>, Exc<C>>();
  Filter* reordered = &world.Filter<Inc<B, A>, Exc<C>>();  // the same sets in another order
  Filter* withoutExclusion = &world.Filter<Inc<A, B>>();
  EXPECT_EQ(again, &filter);
  EXPECT_EQ(reordered, &filter);
  EXPECT_NE(withoutExclusion, &filter);
  EXPECT_EQ(world.Filter<Inc<A>>().GetEntitiesCount(), 4);
}

TEST_F(FilterTest, DeletingTheVisitedEntityAndALaterOneTakesEffectAfterThePass) {
  MakeWithA(6);
  auto& filter = world.Filter<Inc<A>>();
  // This is a copy, so it still gives the starting order after the filter's own list has changed.
  const std::vector<int> order = filter.GetEntities();
  std::vector<int> visited;
  for (int e : filter) {
    visited.push_back(e);
    if (e == order[0]) {
      world.DelEntity(e);         // the one being visited
      world.DelEntity(order[3]);  // one not reached yet
      // Two entities are gone, yet the count stays at 6 because removals from the list wait for
      // the end of the pass. Shrinking it now would shift entries under the running loop.
      EXPECT_EQ(filter.GetEntitiesCount(), 6);
    }
  }
  EXPECT_EQ(visited, (std::vector<int>{order[0], order[1], order[2], order[4], order[5]}));
  EXPECT_EQ(filter.GetEntitiesCount(), 4);
  EXPECT_EQ(Members(filter), Sorted({order[1], order[2], order[4], order[5]}));
}

TEST_F(FilterTest, RemovingTheIncludedComponentOfALaterEntitySkipsIt) {
  const auto entities = MakeWithA(4);
  // An entity that loses its last component is deleted. With B present, removing A takes the
  // entity out of the filter without ending its life, which is the case under test.
  for (int e : entities) b.Add(e);  // keep them alive
  auto& filter = world.Filter<Inc<A>>();
  const std::vector<int> order = filter.GetEntities();
  std::vector<int> visited;
  for (int e : filter) {
    visited.push_back(e);
    if (e == order[0]) a.Del(order[2]);
    a.Get(e).value += 100;  // every handed-out entity still has its component
  }
  EXPECT_EQ(visited, (std::vector<int>{order[0], order[1], order[3]}));
  EXPECT_EQ(Members(filter), Sorted({order[0], order[1], order[3]}));
}

TEST_F(FilterTest, EntitiesCreatedDuringAPassAreNotVisitedEvenOnAReusedId) {
  MakeWithA(3);
  auto& filter = world.Filter<Inc<A>>();
  const std::vector<int> order = filter.GetEntities();
  std::vector<int> visited;
  int reused = -1;
  int fresh = -1;
  for (int e : filter) {
    visited.push_back(e);
    if (e == order[0]) {
      world.DelEntity(order[1]);
      reused = world.NewEntity();  // takes order[1]'s number, which is still in the dense list
      // The value -1 marks the new entity. Its id equals order[1], so the id alone could not show
      // whether the old or the new owner was visited.
      a.Add(reused).value = -1;
      fresh = world.NewEntity();
      a.Add(fresh).value = -2;
    }
    EXPECT_NE(a.Get(e).value, -1) << "visited the entity created during the pass";
  }
  ASSERT_EQ(reused, order[1]);
  EXPECT_EQ(visited, (std::vector<int>{order[0], order[2]}));
  // The reused id is a member again after the pass, so the old removal must not cancel the later
  // addition. The three starting entities lose one and gain two, giving four.
  EXPECT_EQ(Members(filter), Sorted({order[0], reused, order[2], fresh}));
}

TEST_F(FilterTest, NestedPassesApplyChangesWhenTheOutermostEnds) {
  const auto entities = MakeWithA(4);
  // This entity has B but not A, so it is alive and outside the filter until the inner pass adds A
  // to it.
  const int late = world.NewEntity();
  b.Add(late);
  for (int e : entities) b.Add(e);
  auto& filter = world.Filter<Inc<A>>();
  const std::vector<int> order = filter.GetEntities();
  std::vector<int> outerVisited;
  bool changed = false;
  for (int outer : filter) {
    outerVisited.push_back(outer);
    // The changes are made once, during the first outer visit. Later outer visits just record
    // their id, which shows what the outer pass still hands out.
    if (changed) continue;
    std::vector<int> innerVisited;
    for (int inner : filter) {
      innerVisited.push_back(inner);
      if (inner == order[1]) {
        a.Del(order[2]);  // leaves: the inner pass must not reach it, nor the outer
        a.Add(late);      // joins: neither pass sees it
        changed = true;
      }
    }
    EXPECT_EQ(innerVisited, (std::vector<int>{order[0], order[1], order[3]}));
    // The inner loop has ended but the outer one still holds the lock. Four is the starting count:
    // order[2] has not been taken out and the late entity has not been put in.
    EXPECT_EQ(filter.GetEntitiesCount(), 4) << "applied before the outer pass ended";
  }
  EXPECT_EQ(outerVisited, (std::vector<int>{order[0], order[1], order[3]}));
  EXPECT_EQ(Members(filter), Sorted({order[0], order[1], order[3], late}));
}

TEST_F(FilterTest, ExclusionChangesDuringAPassWaitForItsEnd) {
  const auto entities = MakeWithA(4);
  c.Add(entities[3]);  // excluded from the start
  auto& filter = world.Filter<Inc<A>, Exc<C>>();
  const std::vector<int> order = filter.GetEntities();
  // Of the four entities with A, the last starts out excluded by C, so three are listed and
  // order[2] is a valid index below.
  ASSERT_EQ(order.size(), 3u);
  std::vector<int> visited;
  for (int e : filter) {
    visited.push_back(e);
    if (e == order[0]) {
      c.Add(order[2]);     // becomes excluded: not visited any more
      c.Del(entities[3]);  // no longer excluded: joins after the pass
    }
  }
  EXPECT_EQ(visited, (std::vector<int>{order[0], order[1]}));
  EXPECT_EQ(Members(filter), Sorted({order[0], order[1], entities[3]}));
}

TEST_F(FilterTest, LeavingAPassEarlyStillAppliesItsChanges) {
  MakeWithA(3);
  auto& filter = world.Filter<Inc<A>>();
  for (int e : filter) {
    world.DelEntity(e);
    // Leaving by break never reaches the end of the list, so the lock has to be released when the
    // loop's own objects go out of scope. If it stayed locked, the count would remain 3.
    break;
  }
  EXPECT_FALSE(filter.IsLocked());
  EXPECT_EQ(filter.GetEntitiesCount(), 2);
  // A return from inside the loop is another early way out, and it must unlock the filter just the
  // same. The count goes from 2 to 1.
  const auto consume = [&] {
    for (int e : filter) {
      world.DelEntity(e);
      return;
    }
  };
  consume();
  EXPECT_EQ(filter.GetEntitiesCount(), 1);
}

TEST_F(FilterTest, LeavingAndRejoiningInOnePassEndsAsAMember) {
  const auto entities = MakeWithA(3);
  for (int e : entities) b.Add(e);
  auto& filter = world.Filter<Inc<A>>();
  for (int e : filter) {
    if (e != entities[0]) continue;
    // Entity 1 leaves and rejoins, so its waiting changes must end in membership. Entity 2 leaves
    // and is then deleted, so two removals reach the filter for the same id and must count as one.
    a.Del(entities[1]);
    a.Add(entities[1]).value = 5;
    a.Del(entities[2]);
    world.DelEntity(entities[2]);
  }
  EXPECT_EQ(Members(filter), Sorted({entities[0], entities[1]}));
  EXPECT_EQ(a.Get(entities[1]).value, 5);
}

// The game's timer pattern: every entity with a pending payload is visited once; the payload is
// added and the timer removed inside the pass, which deletes entities left with nothing.
struct Pending {
  float delay;
  bool hasPayload;
};

TEST_F(FilterTest, ConsumingEveryMemberInOnePassVisitsEachOnce) {
  auto& pending = world.GetPool<Pending>();
  std::vector<int> entities;
  for (int i = 0; i < 6; ++i) {
    const int e = world.NewEntity();
    pending.Add(e).hasPayload = i % 2 == 0;
    entities.push_back(e);
  }
  auto& filter = world.Filter<Inc<Pending>>();
  int visits = 0;
  for (int e : filter) {
    ++visits;
    // The payload goes on before the timer comes off. In the other order, removing the only
    // component would delete the entity, and the payload would be added to a dead id.
    if (pending.Get(e).hasPayload) b.Add(e).value = e;
    pending.Del(e);
  }
  EXPECT_EQ(visits, 6);
  EXPECT_EQ(filter.GetEntitiesCount(), 0);
  for (int i = 0; i < 6; ++i) {
    // Even indexes had a payload and live on through B. Odd ones lost their only component and
    // were deleted with it.
    EXPECT_EQ(world.IsAlive(entities[i]), i % 2 == 0) << i;
    if (i % 2 == 0) {
      EXPECT_EQ(b.Get(entities[i]).value, entities[i]);
    }
  }
}

// Random adds, removals, deletions and creations, some inside passes, checked against a
// brute-force scan of the pools after every pass.
TEST_F(FilterTest, StaysEqualToABruteForceScanUnderRandomChanges) {
  // A fixed seed gives the same sequence on each run, so a failing round can be repeated.
  std::mt19937 random(1234);
  auto& f1 = world.Filter<Inc<A>>();
  auto& f2 = world.Filter<Inc<A, B>, Exc<C>>();
  auto& f3 = world.Filter<Inc<B>, Exc<C, D>>();
  const auto expected = [&](bool needA, bool needB, bool noC, bool noD) {
    std::vector<int> out;
    // Ids from 0 to 63 cover the whole world here, because creation stops at 64 living entities
    // and freed ids are reused before new ones are made. Scanning upwards also gives the sorted
    // order that Members returns.
    for (int e = 0; e < 64; ++e) {
      if (!world.IsAlive(e)) continue;
      if (needA && !a.Has(e)) continue;
      if (needB && !b.Has(e)) continue;
      if (noC && c.Has(e)) continue;
      if (noD && d.Has(e)) continue;
      out.push_back(e);
    }
    return out;
  };
  const auto mutate = [&] {
    const int e = static_cast<int>(random() % 64);
    // Of six equally likely values, one creates, one deletes and the other four toggle a
    // component. Deleting an id that is not alive does nothing, so case 1 needs no check.
    switch (random() % 6) {
      case 0:
        if (world.GetEntitiesCount() < 64) a.Add(world.NewEntity());
        break;
      case 1:
        world.DelEntity(e);
        break;
      default: {
        if (!world.IsAlive(e)) break;
        const int type = static_cast<int>(random() % 4);
        // The shared base type is enough to ask whether an entity is present, but adding and
        // removing go through the typed pools.
        SparseSet* pools[] = {&a, &b, &c, &d};
        if (pools[type]->Has(e)) {
          if (type == 0) a.Del(e);
          if (type == 1) b.Del(e);
          if (type == 2) c.Del(e);
          if (type == 3) d.Del(e);
        } else {
          if (type == 0) a.Add(e);
          if (type == 1) b.Add(e);
          if (type == 2) c.Add(e);
          if (type == 3) d.Add(e);
        }
      }
    }
  };
  // A handed-out entity must still match: alive, with every included type, none excluded.
  const auto matches = [&](int which, int e) {
    if (!world.IsAlive(e)) return false;
    if (which == 0) return a.Has(e);
    if (which == 1) return a.Has(e) && b.Has(e) && !c.Has(e);
    return b.Has(e) && !c.Has(e) && !d.Has(e);
  };
  for (int round = 0; round < 300; ++round) {
    const int which = round % 3;
    Filter& filter = which == 0 ? f1 : which == 1 ? f2 : f3;
    for (int e : filter) {
      // The check comes before the changes, because those may delete or alter the very entity
      // being visited.
      ASSERT_TRUE(matches(which, e)) << "round " << round;
      for (int i = 0; i < 3; ++i) mutate();
      // About a quarter of the visits start a nested pass over the same filter, so changes are
      // also made while it is locked twice.
      if (random() % 4 == 0)
        for (int inner : filter) {
          ASSERT_TRUE(matches(which, inner)) << "round " << round;
          mutate();
        }
    }
    for (int i = 0; i < 5; ++i) mutate();
    // All three filters are compared, not just the one iterated, since the changes made during its
    // pass affect the others as well.
    ASSERT_EQ(Members(f1), expected(true, false, false, false)) << "round " << round;
    ASSERT_EQ(Members(f2), expected(true, true, true, false)) << "round " << round;
    ASSERT_EQ(Members(f3), expected(false, true, true, true)) << "round " << round;
  }
}

}  // namespace
}  // namespace engine::ecs
