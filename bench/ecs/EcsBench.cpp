// The entity framework's side of bench_ecs: each case does what its name says on one million
// entities. Creating, deleting, adding and removing are written as the game's systems write them;
// passes go through Filter::Each (plain and packed filters), Pool::Each, and the range-for with
// lookups that the systems use. EcsBenchMain.cpp pairs every case with the reference's and times
// both in the same run.

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "EcsBenchRecords.h"
#include "engine/ecs/World.h"

namespace ecsbench {
// The cases of each side share their names, so each side keeps them in a namespace of its own.
namespace own {

using namespace engine::ecs;

// A world whose entities are made anew before every run and kept by id in creation order, so that
// both sides delete them in the same order.
struct EntitiesCase : Case {
  World world{kEntities};
  std::vector<int> entities;

  void DeleteAll() {
    for (int e : entities) world.DelEntity(e);
    entities.clear();
  }
};

struct Create : EntitiesCase {
  void Prepare() override { DeleteAll(); }
  void Run() override {
    for (int i = 0; i < kEntities; ++i) entities.push_back(world.NewEntity());
  }
};

struct CreateWithPosition : EntitiesCase {
  Pool<Position>& p = world.GetPool<Position>();
  void Prepare() override { DeleteAll(); }
  void Run() override {
    for (int i = 0; i < kEntities; ++i) {
      const int e = world.NewEntity();
      p.Add(e).x = 1.0f;
      entities.push_back(e);
    }
  }
};

// What is kept up to date while entities are deleted or change: nothing; two live filters with
// half the entities in each; two that every entity not Frozen is in; or one packed filter.
enum class Live { kNothing, kHalfInEach, kInBoth, kPacked };

// Deletes entities made anew before each run: with a Position alone (kNothing); every other one
// with a Velocity too (kHalfInEach); or with all three record types and every tenth Frozen.
struct Destroy : EntitiesCase {
  Pool<Position>& p = world.GetPool<Position>();
  Pool<Velocity>& v = world.GetPool<Velocity>();
  Pool<Health>& h = world.GetPool<Health>();
  Pool<Frozen>& f = world.GetPool<Frozen>();
  Live live;

  explicit Destroy(Live kept) : live(kept) {
    if (live == Live::kHalfInEach) {
      world.Filter<Inc<Position, Velocity>>();
      world.Filter<Inc<Position>, Exc<Velocity>>();
    } else if (live == Live::kInBoth) {
      world.Filter<Inc<Position, Velocity>, Exc<Frozen>>();
      world.Filter<Inc<Position, Velocity, Health>, Exc<Frozen>>();
    } else if (live == Live::kPacked) {
      world.PackedFilter<Inc<Position, Velocity>, Exc<Frozen>>();
    }
  }
  void Prepare() override {
    DeleteAll();
    for (int i = 0; i < kEntities; ++i) {
      const int e = world.NewEntity();
      p.Add(e).x = 1.0f;
      if (live == Live::kHalfInEach && i % 2 == 0) v.Add(e).x = 1.0f;
      if (live == Live::kInBoth || live == Live::kPacked) {
        v.Add(e).x = 1.0f;
        h.Add(e).hp = 3;
        if (i % 10 == 0) f.Add(e);
      }
      entities.push_back(e);
    }
  }
  void Run() override { DeleteAll(); }
};

// Entities that keep a Position gain (add) or lose (remove) a Velocity, with nothing kept up to
// date, two live filters over Velocity (every entity moves from one to the other: kHalfInEach
// stands for that here), or a packed filter of both types that every entity enters or leaves.
struct AddRemove : Case {
  World world{kEntities};
  Pool<Position>& p = world.GetPool<Position>();
  Pool<Velocity>& v = world.GetPool<Velocity>();
  bool add;

  AddRemove(bool adding, Live live) : add(adding) {
    for (int i = 0; i < kEntities; ++i) p.Add(world.NewEntity());
    if (live == Live::kHalfInEach) {
      world.Filter<Inc<Position, Velocity>>();
      world.Filter<Inc<Position>, Exc<Velocity>>();
    } else if (live == Live::kPacked) {
      world.PackedFilter<Inc<Position, Velocity>>();
    }
  }
  void Prepare() override {
    if (add) {
      for (int e = 0; e < kEntities; ++e) v.Del(e);
    } else {
      for (int e = 0; e < kEntities; ++e)
        if (!v.Has(e)) v.Add(e).x = 1.0f;
    }
  }
  void Run() override {
    if (add) {
      for (int e = 0; e < kEntities; ++e) v.Add(e).x = 1.0f;
    } else {
      for (int e = 0; e < kEntities; ++e) v.Del(e);
    }
  }
};

// One million entities with all three record types; every tenth is Frozen.
struct IterationCase : Case {
  World world{kEntities};
  Pool<Position>& p = world.GetPool<Position>();
  Pool<Velocity>& v = world.GetPool<Velocity>();
  Pool<Health>& h = world.GetPool<Health>();

  IterationCase() {
    auto& f = world.GetPool<Frozen>();
    for (int i = 0; i < kEntities; ++i) {
      const int e = world.NewEntity();
      p.Add(e) = {1.0f, 2.0f, 3.0f};
      v.Add(e) = {0.1f, 0.2f, 0.3f};
      h.Add(e).hp = 3;
      if (i % 10 == 0) f.Add(e);
    }
  }
};

// A pass of Filter::Each over the records of Types, through a plain filter (records looked up,
// except for a filter of one type alone, which walks its pool) or a packed one (records read
// straight down the arrays).
template <bool kPacked, class ExcT, class Fn, class... Types>
struct Iterate : IterationCase {
  Filter& filter = kPacked ? world.PackedFilter<Inc<Types...>, ExcT>() : world.Filter<Inc<Types...>, ExcT>();
  Iterate() { count = filter.GetEntitiesCount(); }
  void Run() override {
    filter.Each<Types...>(Fn{});
    benchmark::ClobberMemory();
  }
};

// Every entity with a Position through a filter of that one type, as systems write it: a range-for
// over the ids, each record looked up.
struct IterateOneTypeLookups : IterationCase {
  Filter& filter = world.Filter<Inc<Position>>();
  void Run() override {
    for (int e : filter) p.Get(e).x += 1.0f;
    benchmark::ClobberMemory();
  }
};

// The same pass straight over the pool.
struct IterateOneTypePool : IterationCase {
  void Run() override {
    p.Each([](int, Position& pos) { pos.x += 1.0f; });
    benchmark::ClobberMemory();
  }
};

template <class Fn, class... Types>
using Plain = Iterate<false, Exc<Frozen>, Fn, Types...>;
template <class Fn, class... Types>
using Packed = Iterate<true, Exc<Frozen>, Fn, Types...>;

}  // namespace own

std::unique_ptr<Case> MakeDeflectCase(std::string_view name) {
  using namespace own;
  static const std::map<std::string, std::function<std::unique_ptr<Case>()>, std::less<>> cases = {
      {"create", [] { return std::make_unique<Create>(); }},
      {"create_with_position", [] { return std::make_unique<CreateWithPosition>(); }},
      {"destroy", [] { return std::make_unique<Destroy>(Live::kNothing); }},
      {"destroy_half_in_each_filter", [] { return std::make_unique<Destroy>(Live::kHalfInEach); }},
      {"destroy_in_both_filters", [] { return std::make_unique<Destroy>(Live::kInBoth); }},
      {"destroy_packed", [] { return std::make_unique<Destroy>(Live::kPacked); }},
      {"add", [] { return std::make_unique<AddRemove>(true, Live::kNothing); }},
      {"remove", [] { return std::make_unique<AddRemove>(false, Live::kNothing); }},
      {"add_two_filters", [] { return std::make_unique<AddRemove>(true, Live::kHalfInEach); }},
      {"remove_two_filters", [] { return std::make_unique<AddRemove>(false, Live::kHalfInEach); }},
      {"add_packed", [] { return std::make_unique<AddRemove>(true, Live::kPacked); }},
      {"remove_packed", [] { return std::make_unique<AddRemove>(false, Live::kPacked); }},
      {"iterate_one_type", [] { return std::make_unique<Iterate<false, Exc<>, MoveOne, Position>>(); }},
      {"iterate_one_type_lookups", [] { return std::make_unique<IterateOneTypeLookups>(); }},
      {"iterate_one_type_pool", [] { return std::make_unique<IterateOneTypePool>(); }},
      {"iterate_one_excluded", [] { return std::make_unique<Plain<MoveOne, Position>>(); }},
      {"iterate_one_excluded_packed", [] { return std::make_unique<Packed<MoveOne, Position>>(); }},
      {"iterate_two_excluded", [] { return std::make_unique<Plain<MoveTwo, Position, Velocity>>(); }},
      {"iterate_two_excluded_packed", [] { return std::make_unique<Packed<MoveTwo, Position, Velocity>>(); }},
      {"iterate_three_excluded", [] { return std::make_unique<Plain<MoveThree, Position, Velocity, Health>>(); }},
      {"iterate_three_excluded_packed",
       [] { return std::make_unique<Packed<MoveThree, Position, Velocity, Health>>(); }},
  };
  const auto found = cases.find(name);
  return found == cases.end() ? nullptr : found->second();
}

}  // namespace ecsbench
