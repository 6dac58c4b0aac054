/*
 * Checks the life of entity ids: creation, deletion, reuse of freed numbers, and release of
 * components with their entity or world. A plain id is just a number that can pass to a new
 * entity, so the tests also pack ids into handles that must stop unpacking once their entity is
 * gone. Shared pointers held in components show through their use count whether destructors ran.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/ecs/World.h"

namespace engine::ecs {
namespace {

struct Health {
  int hp;
};
struct Name {
  std::string text;
};
struct Owned {
  std::shared_ptr<int> resource;
};

TEST(World, ReusesTheMostRecentlyDeletedIdFirst) {
  World world;
  const int a = world.NewEntity();
  const int b = world.NewEntity();
  const int c = world.NewEntity();
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 2);
  // Freed ids come back last in, first out. Deleting 0 and then 2 gives 2, then 0, and only then
  // the unused number 3.
  world.DelEntity(a);
  world.DelEntity(c);
  EXPECT_EQ(world.NewEntity(), c);
  EXPECT_EQ(world.NewEntity(), a);
  EXPECT_EQ(world.NewEntity(), 3);
  EXPECT_EQ(world.GetEntitiesCount(), 4);
}

TEST(World, DeletingAGoneIdTwiceDoesNotHandItOutTwice) {
  World world;
  const int a = world.NewEntity();
  world.DelEntity(a);
  // If the second deletion also recorded the number as free, the next two creations would both get
  // it and two entities would share one id.
  world.DelEntity(a);   // already gone, not reused: nothing happens
  world.DelEntity(99);  // never existed
  world.DelEntity(-1);
  EXPECT_EQ(world.GetEntitiesCount(), 0);
  const int first = world.NewEntity();
  const int second = world.NewEntity();
  EXPECT_EQ(first, a);
  EXPECT_NE(second, first);
  EXPECT_TRUE(world.IsAlive(first));
  EXPECT_TRUE(world.IsAlive(second));
}

TEST(World, StaleKeptIdIsToldApartFromTheEntityThatReusedItsNumber) {
  World world;
  const int old = world.NewEntity();
  world.GetPool<Health>().Add(old).hp = 3;
  const PackedEntity kept = world.Pack(old);
  int unpacked = -1;
  ASSERT_TRUE(world.Unpack(kept, &unpacked));
  EXPECT_EQ(unpacked, old);

  world.DelEntity(old);
  EXPECT_FALSE(world.Unpack(kept, &unpacked));

  const int reused = world.NewEntity();
  ASSERT_EQ(reused, old);
  world.GetPool<Health>().Add(reused).hp = 7;
  // The number is alive again, so a check for life alone would accept the old handle. It must also
  // tell that the number has changed owner since packing.
  EXPECT_FALSE(world.Unpack(kept, &unpacked));
  EXPECT_NE(world.Pack(reused), kept);

  // This overload takes the packed handle, so it can ignore a stale one. A plain id would have
  // deleted the new owner.
  world.DelEntity(kept);  // stale: must not touch the new entity
  EXPECT_TRUE(world.IsAlive(reused));
  EXPECT_EQ(world.GetPool<Health>().Get(reused).hp, 7);

  world.DelEntity(world.Pack(reused));  // current: deletes
  EXPECT_FALSE(world.IsAlive(reused));
}

TEST(World, GenerationsStayDistinctOverManyReuses) {
  World world;
  const int e = world.NewEntity();
  PackedEntity previous = world.Pack(e);
  for (int i = 0; i < 1000; ++i) {
    world.DelEntity(e);
    ASSERT_EQ(world.NewEntity(), e);
    const PackedEntity now = world.Pack(e);
    int out;
    // Each handle is tried right after its number has been reused, and the new one must work at
    // the same moment.
    ASSERT_FALSE(world.Unpack(previous, &out)) << "after " << i << " reuses";
    ASSERT_TRUE(world.Unpack(now, &out));
    previous = now;
  }
}

TEST(World, DefaultPackedEntityNeverUnpacks) {
  World world;
  // With entity 0 alive, a default handle that happened to match the first id would be caught
  // here.
  world.NewEntity();
  int out;
  EXPECT_FALSE(world.Unpack(PackedEntity{}, &out));
}

TEST(World, EntityWithoutComponentsLivesUntilDeleted) {
  World world;
  const int e = world.NewEntity();
  world.NewEntity();
  EXPECT_TRUE(world.IsAlive(e));
  EXPECT_EQ(world.GetComponentsCount(e), 0);
  world.GetPool<Health>().Del(e);  // removing what it does not have changes nothing
  EXPECT_TRUE(world.IsAlive(e));
  world.DelEntity(e);
  EXPECT_FALSE(world.IsAlive(e));
}

// The second entity shares the name pool, so removing the first one's record must leave its
// neighbour's text intact.
TEST(World, DeletingAnEntityRemovesAllItsComponents) {
  World world;
  auto& health = world.GetPool<Health>();
  auto& names = world.GetPool<Name>();
  const int e = world.NewEntity();
  const int other = world.NewEntity();
  health.Add(e).hp = 1;
  names.Add(e).text = "runner";
  names.Add(other).text = "turret";
  world.DelEntity(e);
  EXPECT_FALSE(health.Has(e));
  EXPECT_FALSE(names.Has(e));
  EXPECT_EQ(health.GetCount(), 0);
  EXPECT_EQ(names.Get(other).text, "turret");
  // The reused id starts with nothing.
  const int reused = world.NewEntity();
  ASSERT_EQ(reused, e);
  EXPECT_FALSE(health.Has(reused));
  EXPECT_EQ(world.GetComponentsCount(reused), 0);
}

TEST(World, DestroyDeletesEveryEntityAndRunsComponentDestructors) {
  auto resource = std::make_shared<int>(5);
  World world;
  for (int i = 0; i < 10; ++i) {
    const int e = world.NewEntity();
    world.GetPool<Owned>().Add(e).resource = resource;
    // Odd entities carry a second component, so destruction meets entities with none, one and two.
    if (i % 2) world.GetPool<Name>().Add(e).text = std::string(100, 'x');  // heap-allocated
  }
  world.NewEntity();  // one without components
  auto& filter = world.Filter<Inc<Owned>>();
  EXPECT_EQ(filter.GetEntitiesCount(), 10);
  // Ten component copies and the local pointer make 11. After Destroy the local one must be the
  // sole owner.
  EXPECT_EQ(resource.use_count(), 11);

  world.Destroy();
  EXPECT_TRUE(world.IsDestroyed());
  EXPECT_EQ(world.GetEntitiesCount(), 0);
  EXPECT_EQ(resource.use_count(), 1);
  // Ten entities with components and one without were created, so their ids run from 0 to 10.
  for (int e = 0; e < 11; ++e) EXPECT_FALSE(world.IsAlive(e));
  world.Destroy();  // twice is harmless
}

TEST(World, DestructorReleasesComponents) {
  auto resource = std::make_shared<int>(1);
  {
    // The inner scope ends the world without calling Destroy, so its destructor alone must bring
    // the use count from 3 back to 1.
    World world;
    world.GetPool<Owned>().Add(world.NewEntity()).resource = resource;
    world.GetPool<Owned>().Add(world.NewEntity()).resource = resource;
    EXPECT_EQ(resource.use_count(), 3);
  }
  EXPECT_EQ(resource.use_count(), 1);
}

TEST(World, ANewWorldStartsIdsAfresh) {
  {
    World world;
    for (int i = 0; i < 5; ++i) world.GetPool<Health>().Add(world.NewEntity());
  }
  // The first world is already gone. Ids or pools kept in static storage would show here as a
  // first id other than 0 or a pool that is not empty.
  World world;
  EXPECT_EQ(world.NewEntity(), 0);
  EXPECT_EQ(world.GetPool<Health>().GetCount(), 0);
}

}  // namespace
}  // namespace engine::ecs
