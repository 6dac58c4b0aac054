#pragma once
// Load-time checks shared by the game's type registrations. The code uses the references that a
// scene sets without testing them, so a scene that lacks one is refused when it loads, naming the
// field, instead of failing in the middle of a level.
#include <string>
#include <vector>

#include "engine/assets/TypeRegistry.h"

namespace Dravent {

// Reports `field` when the reference is not set.
template <class H>
void Require(engine::LoadContext& ctx, const char* field, const H& handle) {
  if (!handle) ctx.Error(std::string("'") + field + "' must be set");
}

// Reports every entry of a list of references that is not set, by its index.
template <class H>
void RequireEach(engine::LoadContext& ctx, const char* field, const std::vector<H>& list) {
  for (size_t i = 0; i < list.size(); ++i)
    if (!list[i]) ctx.Error(std::string("'") + field + "[" + std::to_string(i) + "]' must be set");
}

}  // namespace Dravent
