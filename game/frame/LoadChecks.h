#pragma once
// Load-time checks shared by the game's type registrations. The code uses the references that a
// scene sets without testing them, so a scene that lacks one is refused when it loads, naming the
// field, instead of failing in the middle of a level.
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace Dravent {

// Reports `field` when the reference is not set. Require<T> also states what the code reads
// through it, and the compiler holds the field to that: a field whose type no longer refers to a
// T (or to something derived from T) stops the build here instead of leaving a stale promise.
template <class T = void, class H>
void Require(engine::LoadContext& ctx, const char* field, const H& handle) {
  if constexpr (!std::is_void_v<T>) {
    using Referenced = std::remove_pointer_t<decltype(std::declval<const H&>().Get())>;
    static_assert(std::is_base_of_v<T, Referenced>, "the field does not refer to the type its check names");
  }
  if (!handle) ctx.Error(std::string("'") + field + "' must be set");
}

// Reports every entry of a list of references that is not set, by its index.
template <class H>
void RequireEach(engine::LoadContext& ctx, const char* field, const std::vector<H>& list) {
  for (size_t i = 0; i < list.size(); ++i)
    if (!list[i]) ctx.Error(std::string("'") + field + "[" + std::to_string(i) + "]' must be set");
}

// A number as an author wrote it: 0.1 rather than 0.100000.
template <class V>
std::string NumberText(V value) {
  std::ostringstream s;
  s << value;
  return s.str();
}

// Reports `field` when value is below least. For a number the code uses as a length, a duration,
// a speed or a count, where a smaller value cannot make sense; `what` says what the number is and
// what goes wrong below the limit, for the author who wrote it.
template <class V>
void AtLeast(engine::LoadContext& ctx, const char* field, V value, V least, const std::string& what) {
  if (!(value >= least))
    ctx.Error(std::string("'") + field + "' is " + NumberText(value) + ", but must be " + NumberText(least) +
              " or more: " + what);
}

// The same for a number that must be above floor (a zero stops what the number drives).
template <class V>
void Above(engine::LoadContext& ctx, const char* field, V value, V floor, const std::string& what) {
  if (!(value > floor))
    ctx.Error(std::string("'") + field + "' is " + NumberText(value) + ", but must be above " + NumberText(floor) +
              ": " + what);
}

// True when the object carries a trigger among its colliders: a behaviour hears entries only
// through a trigger on its own object.
inline bool HasTrigger(const engine::GameObject& go) {
  for (const engine::Collider* c : go.GetComponents<engine::Collider>())
    if (c->isTrigger) return true;
  return false;
}

}  // namespace Dravent
