// The reference entity framework's side of bench_ecs (EnTT, header-only, found through the
// DEFLECT_ENTT_DIR cache variable): the cases of EcsBench.cpp under the same names, each written
// the quickest way the reference offers (views and groups walked with each()). The pairs are
// listed in EcsBenchMain.cpp.

#include <benchmark/benchmark.h>

#include <entt/entt.hpp>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "EcsBenchRecords.h"

namespace ecsbench {
// The cases of each side share their names, so each side keeps them in a namespace of its own.
namespace reference {

// Kept in creation order and destroyed in that order, as on the other side.
struct EntitiesCase : Case {
  entt::registry registry;
  std::vector<entt::entity> entities;

  void DestroyAll() {
    for (const auto e : entities) registry.destroy(e);
    entities.clear();
  }
};

struct Create : EntitiesCase {
  void Prepare() override { DestroyAll(); }
  void Run() override {
    for (int i = 0; i < kEntities; ++i) entities.push_back(registry.create());
  }
};

struct CreateWithPosition : EntitiesCase {
  void Prepare() override { DestroyAll(); }
  void Run() override {
    for (int i = 0; i < kEntities; ++i) {
      const auto e = registry.create();
      registry.emplace<Position>(e).x = 1.0f;
      entities.push_back(e);
    }
  }
};

// The worlds of EcsBench.cpp's Destroy and AddRemove, and what is kept up to date in them: nothing,
// two groups that observe (the counterpart of two live filters), or one group that owns its types
// (the counterpart of a packed filter).
enum class Entities { kPosition, kHalfWithVelocity, kAllTypes };
enum class Live { kNothing, kTwoGroups, kOwningGroup };

struct Destroy : EntitiesCase {
  Entities made;

  Destroy(Entities kind, Live live) : made(kind) {
    if (made == Entities::kHalfWithVelocity && live == Live::kTwoGroups) {
      registry.group(entt::get<Position, Velocity>);
      registry.group(entt::get<Position>, entt::exclude<Velocity>);
    } else if (live == Live::kTwoGroups) {
      registry.group(entt::get<Position, Velocity>, entt::exclude<Frozen>);
      registry.group(entt::get<Position, Velocity, Health>, entt::exclude<Frozen>);
    } else if (live == Live::kOwningGroup) {
      registry.group<Position, Velocity>(entt::get<>, entt::exclude<Frozen>);
    }
  }
  void Prepare() override {
    DestroyAll();
    for (int i = 0; i < kEntities; ++i) {
      const auto e = registry.create();
      registry.emplace<Position>(e).x = 1.0f;
      if (made == Entities::kHalfWithVelocity && i % 2 == 0) registry.emplace<Velocity>(e).x = 1.0f;
      if (made == Entities::kAllTypes) {
        registry.emplace<Velocity>(e).x = 1.0f;
        registry.emplace<Health>(e).hp = 3;
        if (i % 10 == 0) registry.emplace<Frozen>(e);
      }
      entities.push_back(e);
    }
  }
  void Run() override { DestroyAll(); }
};

struct AddRemove : Case {
  entt::registry registry;
  std::vector<entt::entity> entities;
  bool add;

  AddRemove(bool adding, Live live) : entities(kEntities), add(adding) {
    for (auto& e : entities) {
      e = registry.create();
      registry.emplace<Position>(e);
    }
    if (live == Live::kTwoGroups) {
      registry.group(entt::get<Position, Velocity>);
      registry.group(entt::get<Position>, entt::exclude<Velocity>);
    } else if (live == Live::kOwningGroup) {
      registry.group<Position, Velocity>();
    }
  }
  void Prepare() override {
    if (add) {
      for (const auto e : entities) registry.remove<Velocity>(e);
    } else {
      for (const auto e : entities)
        if (!registry.all_of<Velocity>(e)) registry.emplace<Velocity>(e).x = 1.0f;
    }
  }
  void Run() override {
    if (add) {
      for (const auto e : entities) registry.emplace<Velocity>(e).x = 1.0f;
    } else {
      for (const auto e : entities) registry.remove<Velocity>(e);
    }
  }
};

// The iteration world of EcsBench.cpp: all three record types, every tenth entity Frozen.
struct IterationCase : Case {
  entt::registry registry;

  void Fill() {
    for (int i = 0; i < kEntities; ++i) {
      const auto e = registry.create();
      registry.emplace<Position>(e) = Position{1.0f, 2.0f, 3.0f};
      registry.emplace<Velocity>(e) = Velocity{0.1f, 0.2f, 0.3f};
      registry.emplace<Health>(e).hp = 3;
      if (i % 10 == 0) registry.emplace<Frozen>(e);
    }
  }
};

// A view, or an owning group, over Types, without Frozen when kExclude; the group is made after
// the world is filled, so that it starts packed.
template <bool kGroup, bool kExclude, class Fn, class... Types>
struct Iterate : IterationCase {
  Iterate() {
    Fill();
    if (kExclude) count = kNotFrozen;
    if constexpr (kGroup) Walk([](auto&&...) {});
  }
  void Run() override {
    Walk(Fn{});
    benchmark::ClobberMemory();
  }
  template <class F>
  void Walk(F fn) {
    if constexpr (kGroup && kExclude) {
      registry.group<Types...>(entt::get<>, entt::exclude<Frozen>).each(fn);
    } else if constexpr (kGroup) {
      registry.group<Types...>().each(fn);
    } else if constexpr (kExclude) {
      registry.view<Types...>(entt::exclude<Frozen>).each(fn);
    } else {
      registry.view<Types...>().each(fn);
    }
  }
};

// Entity by entity with a lookup, as a range-for over a filter is written on the other side.
struct ViewLookups : IterationCase {
  ViewLookups() { Fill(); }
  void Run() override {
    auto view = registry.view<Position>();
    for (const auto e : view) view.get<Position>(e).x += 1.0f;
    benchmark::ClobberMemory();
  }
};

template <class Fn, class... Types>
using View = Iterate<false, false, Fn, Types...>;
template <class Fn, class... Types>
using ViewExcluded = Iterate<false, true, Fn, Types...>;
template <class Fn, class... Types>
using GroupExcluded = Iterate<true, true, Fn, Types...>;

}  // namespace reference

std::unique_ptr<Case> MakeReferenceCase(std::string_view name) {
  using namespace reference;
  static const std::map<std::string, std::function<std::unique_ptr<Case>()>, std::less<>> cases = {
      {"create", [] { return std::make_unique<Create>(); }},
      {"create_with_position", [] { return std::make_unique<CreateWithPosition>(); }},
      {"destroy", [] { return std::make_unique<Destroy>(Entities::kPosition, Live::kNothing); }},
      {"destroy_half_with_velocity",
       [] { return std::make_unique<Destroy>(Entities::kHalfWithVelocity, Live::kNothing); }},
      {"destroy_half_in_each_group",
       [] { return std::make_unique<Destroy>(Entities::kHalfWithVelocity, Live::kTwoGroups); }},
      {"destroy_all_types", [] { return std::make_unique<Destroy>(Entities::kAllTypes, Live::kNothing); }},
      {"destroy_in_both_groups", [] { return std::make_unique<Destroy>(Entities::kAllTypes, Live::kTwoGroups); }},
      {"destroy_owning_group", [] { return std::make_unique<Destroy>(Entities::kAllTypes, Live::kOwningGroup); }},
      {"add", [] { return std::make_unique<AddRemove>(true, Live::kNothing); }},
      {"remove", [] { return std::make_unique<AddRemove>(false, Live::kNothing); }},
      {"add_two_groups", [] { return std::make_unique<AddRemove>(true, Live::kTwoGroups); }},
      {"remove_two_groups", [] { return std::make_unique<AddRemove>(false, Live::kTwoGroups); }},
      {"add_owning_group", [] { return std::make_unique<AddRemove>(true, Live::kOwningGroup); }},
      {"remove_owning_group", [] { return std::make_unique<AddRemove>(false, Live::kOwningGroup); }},
      {"view_one_lookups", [] { return std::make_unique<ViewLookups>(); }},
      {"view_one", [] { return std::make_unique<View<MoveOne, Position>>(); }},
      {"view_one_excluded", [] { return std::make_unique<ViewExcluded<MoveOne, Position>>(); }},
      {"group_one_excluded", [] { return std::make_unique<GroupExcluded<MoveOne, Position>>(); }},
      {"view_two_excluded", [] { return std::make_unique<ViewExcluded<MoveTwo, Position, Velocity>>(); }},
      {"group_two_excluded", [] { return std::make_unique<GroupExcluded<MoveTwo, Position, Velocity>>(); }},
      {"view_three_excluded",
       [] { return std::make_unique<ViewExcluded<MoveThree, Position, Velocity, Health>>(); }},
      {"group_three_excluded",
       [] { return std::make_unique<GroupExcluded<MoveThree, Position, Velocity, Health>>(); }},
  };
  const auto found = cases.find(name);
  return found == cases.end() ? nullptr : found->second();
}

const char* ReferenceVersion() { return ENTT_VERSION; }

}  // namespace ecsbench
