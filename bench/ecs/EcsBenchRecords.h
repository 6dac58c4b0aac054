#pragma once
// What both sides of the entity-framework comparison work on: the entity count, the record types,
// and the shape of one timed case.

#include <memory>
#include <string_view>

namespace ecsbench {

constexpr int kEntities = 1'000'000;
// Every tenth entity of the iteration worlds is Frozen, and so excluded.
constexpr int kNotFrozen = kEntities - kEntities / 10;

struct Position {
  float x, y, z;
};
struct Velocity {
  float x, y, z;
};
struct Health {
  int hp;
};
struct Frozen {};  // a tag, excluded by the iteration cases

// The work of each iteration pass, the same on both sides; function objects, so that both
// frameworks' loops inline them.
struct MoveOne {
  void operator()(Position& pos) const { pos.x += 1.0f; }
};
struct MoveTwo {
  void operator()(Position& pos, const Velocity& vel) const {
    pos.x += vel.x;
    pos.y += vel.y;
    pos.z += vel.z;
  }
};
struct MoveThree {
  void operator()(Position& pos, const Velocity& vel, const Health& health) const {
    pos.x += vel.x * static_cast<float>(health.hp);
  }
};

// One operation on one framework. The pairing (EcsBenchMain.cpp) calls Prepare, untimed, before
// every timed Run, so that a case that consumes its world (creating, destroying, adding) starts
// each run from the same state.
struct Case {
  virtual ~Case() = default;
  // Brings the world back to the state that Run starts from; not timed.
  virtual void Prepare() {}
  // The timed work.
  virtual void Run() = 0;
  // Entities handled by one Run, for the time per entity.
  int count = kEntities;
};

// The cases of this framework (EcsBench.cpp) and of the reference (ReferenceBench.cpp), by name;
// nullptr for a name that the side has no case for.
std::unique_ptr<Case> MakeDeflectCase(std::string_view name);
std::unique_ptr<Case> MakeReferenceCase(std::string_view name);
// The reference's version, or nullptr when bench_ecs was built without it.
const char* ReferenceVersion();

}  // namespace ecsbench
