#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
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
  auto& filter = world.Filter<Inc<A, B>, Exc<C>>();
  EXPECT_EQ(Members(filter), std::vector<int>{entities[1]});
  Filter* again = &world.Filter<Inc<A, B>, Exc<C>>();
  Filter* reordered = &world.Filter<Inc<B, A>, Exc<C>>();  // the same sets in another order
  Filter* withoutExclusion = &world.Filter<Inc<A, B>>();
  EXPECT_EQ(again, &filter);
  EXPECT_EQ(reordered, &filter);
  EXPECT_NE(withoutExclusion, &filter);
  EXPECT_EQ(world.Filter<Inc<A>>().GetEntitiesCount(), 4);
  // A type named twice is one set: the same filter, and an entity leaves it once.
  Filter* twice = &world.Filter<Inc<A, B, A>, Exc<C>>();
  EXPECT_EQ(twice, &filter);
  world.DelEntity(entities[1]);
  EXPECT_TRUE(Members(filter).empty());
  EXPECT_EQ(world.Filter<Inc<A>>().GetEntitiesCount(), 3);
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

// Each<...> runs under the rules of the range-for; these run it on the three kinds of filter that
// read records differently: by lookup (several types), by position in the one pool it follows
// (one type, none excluded) and by position in the pools it owns (packed).
enum class EachKind { kLookups, kFollowsPool, kPacked };

class FilterEachTest : public FilterTest, public ::testing::WithParamInterface<EachKind> {
 protected:
  // The filter under test; every entity made by Make has A and B, so all three have the same members.
  Filter& Subject() {
    switch (GetParam()) {
      case EachKind::kLookups:
        return world.Filter<Inc<A, B>>();
      case EachKind::kFollowsPool:
        return world.Filter<Inc<A>>();
      case EachKind::kPacked:
        return world.PackedFilter<Inc<A, B>>();
    }
    return world.Filter<Inc<A>>();
  }
  // n entities with A and B whose values are their ids, in a shuffled pool order.
  std::vector<int> Make(int n) {
    std::vector<int> made;
    for (int i = 0; i < n + n / 2; ++i) {
      const int e = world.NewEntity();
      a.Add(e).value = e;
      b.Add(e).value = e;
      made.push_back(e);
    }
    std::vector<int> kept;
    for (int i = 0; i < static_cast<int>(made.size()); ++i) {
      if (i % 3 == 1) world.DelEntity(made[i]);  // moves later records into the holes
      else kept.push_back(made[i]);
    }
    return kept;
  }
  // Every record belongs to its entity; the filter holds exactly the matches; a packed filter's
  // members' records lead its pools in its order, and a one-type filter is in its pool's order.
  void ExpectConsistent() {
    Filter& filter = Subject();
    std::vector<int> matches;
    for (int e : a.GetEntities()) {
      EXPECT_EQ(a.Get(e).value, e);
      if (b.Has(e)) matches.push_back(e);
    }
    for (int e : b.GetEntities()) EXPECT_EQ(b.Get(e).value, e);
    if (GetParam() == EachKind::kFollowsPool) matches = Sorted(a.GetEntities());
    // The orders first: a range-for over the filter would put them right when it ends.
    const std::vector<int>& members = filter.GetEntities();
    if (GetParam() == EachKind::kPacked) {
      for (const SparseSet* pool : {static_cast<const SparseSet*>(&a), static_cast<const SparseSet*>(&b)}) {
        const std::vector<int>& records = pool->GetEntities();
        ASSERT_GE(records.size(), members.size());
        EXPECT_TRUE(std::equal(members.begin(), members.end(), records.begin())) << "records out of place";
      }
    } else if (GetParam() == EachKind::kFollowsPool) {
      EXPECT_EQ(members, a.GetEntities());
    }
    EXPECT_EQ(Members(filter), Sorted(matches));
  }
};

TEST_P(FilterEachTest, HandsOutEveryMemberOnceWithItsOwnRecord) {
  const std::vector<int> kept = Make(12);
  Filter& filter = Subject();
  std::vector<int> seen;
  filter.Each<A>([&](int e, A& record) {
    EXPECT_EQ(record.value, e);
    seen.push_back(e);
  });
  EXPECT_EQ(seen, filter.GetEntities());  // in the filter's order, which a packed filter's pools share
  EXPECT_EQ(Sorted(seen), Sorted(kept));
  int visits = 0;
  if (GetParam() == EachKind::kFollowsPool) {
    filter.Each<A>([&](A&) { ++visits; });  // records alone
  } else {
    filter.Each<B, A>([&](B& second, A& first) {  // records alone, in the order asked for
      EXPECT_EQ(first.value, second.value);
      ++visits;
    });
  }
  EXPECT_EQ(visits, static_cast<int>(kept.size()));
  EXPECT_FALSE(filter.IsLocked());
  ExpectConsistent();
}

TEST_P(FilterEachTest, ChangesDuringAPassFollowTheRangeForRules) {
  const std::vector<int> kept = Make(10);
  Filter& filter = Subject();
  const std::vector<int> order = filter.GetEntities();
  std::vector<int> visited;
  int reused = -1;
  filter.Each<A>([&](int e, A& record) {
    EXPECT_EQ(record.value, e) << "a handed-out entity has its own record";
    visited.push_back(e);
    if (e == order[1]) {
      world.DelEntity(e);         // the one being visited
      world.DelEntity(order[4]);  // one not reached yet
      reused = world.NewEntity();  // takes order[4]'s id: created during the pass, not visited
      a.Add(reused).value = reused;
      b.Add(reused).value = reused;
      a.Del(order[6]);  // leaves (B keeps it alive): not visited
      b.Del(order[2]);  // leaves the two-type filters only
      a.Get(order[7]).value = order[7];
      EXPECT_EQ(filter.GetEntitiesCount(), static_cast<int>(order.size()));
    }
  });
  std::vector<int> expected;
  for (int i = 0; i < static_cast<int>(order.size()); ++i)
    if (i != 4 && i != 6 && (i != 2 || GetParam() == EachKind::kFollowsPool)) expected.push_back(order[i]);
  EXPECT_EQ(visited, expected);
  EXPECT_EQ(reused, order[4]);
  EXPECT_TRUE(filter.IsLocked() == false);
  ExpectConsistent();
  // The next pass sees the joiner and runs on the restored order.
  std::vector<int> next;
  filter.Each<A>([&](int e, A& record) {
    EXPECT_EQ(record.value, e);
    next.push_back(e);
  });
  EXPECT_EQ(Sorted(next), Members(filter));
}

TEST_P(FilterEachTest, NestedPassesAndRangeForsApplyChangesWhenTheOutermostEnds) {
  const std::vector<int> kept = Make(8);
  Filter& filter = Subject();
  const std::vector<int> order = filter.GetEntities();
  int outer = 0;
  filter.Each<A>([&](int e, A&) {
    ++outer;
    if (e != order[0]) return;
    for (int inner : filter) {
      if (inner == order[1]) {
        a.Del(order[3]);
        b.Del(order[3]);  // gone
      }
    }
    int innerEach = 0;
    filter.Each<A>([&](int, A&) { ++innerEach; });
    EXPECT_EQ(innerEach, static_cast<int>(order.size()) - 1);
    EXPECT_TRUE(filter.IsLocked());
  });
  EXPECT_EQ(outer, static_cast<int>(order.size()) - 1);
  ExpectConsistent();
}

INSTANTIATE_TEST_SUITE_P(Kinds, FilterEachTest,
                         ::testing::Values(EachKind::kLookups, EachKind::kFollowsPool, EachKind::kPacked),
                         [](const ::testing::TestParamInfo<EachKind>& info) {
                           switch (info.param) {
                             case EachKind::kLookups: return std::string("Lookups");
                             case EachKind::kFollowsPool: return std::string("FollowsPool");
                             case EachKind::kPacked: return std::string("Packed");
                           }
                           return std::string();
                         });

TEST_F(FilterTest, PackedFiltersAreCachedApartFromPlainOnesAndOwnTheirPools) {
  const auto entities = MakeWithA(5);
  for (int e : entities) b.Add(e).value = e;
  c.Add(entities[1]);
  auto& packed = world.PackedFilter<Inc<A, B>, Exc<C>>();
  auto& plain = world.Filter<Inc<A, B>, Exc<C>>();
  EXPECT_TRUE(packed.IsPacked());
  EXPECT_FALSE(plain.IsPacked());
  Filter* reordered = &world.PackedFilter<Inc<B, A>, Exc<C>>();
  EXPECT_EQ(reordered, &packed);
  EXPECT_NE(&plain, &packed);
  EXPECT_EQ(a.GetOwner(), &packed);
  EXPECT_EQ(b.GetOwner(), &packed);
  EXPECT_EQ(c.GetOwner(), nullptr);
  EXPECT_EQ(Members(packed), Members(plain));
  // Made over existing entities, it lays their records out at once.
  const std::vector<int>& members = packed.GetEntities();
  EXPECT_TRUE(std::equal(members.begin(), members.end(), a.GetEntities().begin()));
  EXPECT_TRUE(std::equal(members.begin(), members.end(), b.GetEntities().begin()));
}

// Pool::Each over a pool that a packed filter owns keeps its own rules while entities join and
// leave that filter: the owner does not move records until the pass ends.
TEST_F(FilterTest, PoolEachOverAnOwnedPoolVisitsEveryRecordOnceWhileItsOwnerChanges) {
  std::vector<int> entities;
  for (int i = 0; i < 12; ++i) {
    const int e = world.NewEntity();
    d.Add(e).value = e;
    if (i % 3 == 0) b.Add(e).value = e;
    entities.push_back(e);
  }
  auto& packed = world.PackedFilter<Inc<B, D>>();
  std::vector<int> seen;
  d.Each([&](int e, D& record) {
    EXPECT_EQ(record.value, e);
    seen.push_back(e);
    if (b.Has(e)) {
      b.Del(e);  // leaves the packed filter
    } else {
      b.Add(e).value = e;  // joins it
    }
  });
  EXPECT_EQ(Sorted(seen), entities);
  // Laid out again when the pass ended.
  const std::vector<int>& order = packed.GetEntities();
  EXPECT_TRUE(std::equal(order.begin(), order.end(), d.GetEntities().begin()));
  EXPECT_TRUE(std::equal(order.begin(), order.end(), b.GetEntities().begin()));
  std::vector<int> members;
  for (int i = 0; i < 12; ++i)
    if (i % 3 != 0) members.push_back(entities[i]);
  EXPECT_EQ(Members(packed), members);
  for (int e : entities) EXPECT_EQ(d.Get(e).value, e);
  for (int e : b.GetEntities()) EXPECT_EQ(b.Get(e).value, e);
}

// Random changes inside and outside Each passes over a packed filter, a one-type filter and a
// filter read by lookups, and inside Pool::Each over an owned pool: after every pass the members
// are the matches, every record is its entity's, and the walked orders hold.
TEST_F(FilterTest, EachPassesAndPackedFiltersStayEqualToABruteForceScanUnderRandomChanges) {
  std::mt19937 random(4321);
  auto& packed = world.PackedFilter<Inc<B, D>, Exc<C>>();
  auto& followsA = world.Filter<Inc<A>>();
  auto& lookups = world.Filter<Inc<A, B>, Exc<C>>();
  const auto add = [&](int type, int e) {
    if (type == 0) a.Add(e).value = e;
    if (type == 1) b.Add(e).value = e;
    if (type == 2) c.Add(e);
    if (type == 3) d.Add(e).value = e;
  };
  const auto mutate = [&] {
    const int e = static_cast<int>(random() % 48);
    switch (random() % 6) {
      case 0:
        if (world.GetEntitiesCount() < 48) {
          const int fresh = world.NewEntity();
          add(static_cast<int>(random() % 4), fresh);
        }
        break;
      case 1:
        world.DelEntity(e);
        break;
      default: {
        if (!world.IsAlive(e)) break;
        const int type = static_cast<int>(random() % 4);
        SparseSet* pools[] = {&a, &b, &c, &d};
        if (!pools[type]->Has(e)) {
          add(type, e);
        } else if (type == 0) {
          a.Del(e);
        } else if (type == 1) {
          b.Del(e);
        } else if (type == 2) {
          c.Del(e);
        } else {
          d.Del(e);
        }
      }
    }
  };
  const auto check = [&](int round) {
    std::vector<int> inPacked, inFollows, inLookups;
    for (int e = 0; e < 48; ++e) {
      if (!world.IsAlive(e)) continue;
      if (a.Has(e)) {
        ASSERT_EQ(a.Get(e).value, e) << "round " << round;
        inFollows.push_back(e);
      }
      if (b.Has(e)) {
        ASSERT_EQ(b.Get(e).value, e) << "round " << round;
      }
      if (d.Has(e)) {
        ASSERT_EQ(d.Get(e).value, e) << "round " << round;
      }
      if (b.Has(e) && d.Has(e) && !c.Has(e)) inPacked.push_back(e);
      if (a.Has(e) && b.Has(e) && !c.Has(e)) inLookups.push_back(e);
    }
    // The orders first: a range-for over a filter would put them right when it ends.
    const std::vector<int>& order = packed.GetEntities();
    ASSERT_TRUE(std::equal(order.begin(), order.end(), b.GetEntities().begin())) << "round " << round;
    ASSERT_TRUE(std::equal(order.begin(), order.end(), d.GetEntities().begin())) << "round " << round;
    ASSERT_EQ(followsA.GetEntities(), a.GetEntities()) << "round " << round;
    ASSERT_EQ(Members(packed), inPacked) << "round " << round;
    ASSERT_EQ(Members(followsA), inFollows) << "round " << round;
    ASSERT_EQ(Members(lookups), inLookups) << "round " << round;
  };
  for (int round = 0; round < 400; ++round) {
    // A handed-out entity still matches, and its records are its own.
    const auto visit = [&](bool matches, int e, auto&... records) {
      ASSERT_TRUE(world.IsAlive(e) && matches) << "round " << round;
      for (const int value : {records.value...}) ASSERT_EQ(value, e) << "round " << round;
      for (int i = 0; i < 2; ++i) mutate();
    };
    switch (round % 4) {
      case 0:
        packed.Each<D, B>([&](int e, D& rd, B& rb) {
          visit(!c.Has(e), e, rd, rb);
          if (random() % 5 == 0) packed.Each<B>([&](int inner, B& rb2) { visit(!c.Has(inner), inner, rb2); });
        });
        break;
      case 1:
        followsA.Each<A>([&](int e, A& ra) { visit(a.Has(e), e, ra); });
        break;
      case 2:
        lookups.Each<B, A>([&](int e, B& rb, A& ra) { visit(!c.Has(e), e, rb, ra); });
        break;
      case 3:
        d.Each([&](int e, D& rd) {
          ASSERT_EQ(rd.value, e) << "round " << round;
          if (random() % 2) mutate();
        });
        break;
    }
    for (int i = 0; i < 3; ++i) mutate();
    check(round);
  }
}

}  // namespace
}  // namespace engine::ecs
