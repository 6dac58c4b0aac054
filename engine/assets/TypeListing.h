#pragma once
// The listing of registered types that `deflect --list-types` prints, for scene authors: each
// type, its fields with their kind, default, whether a scene must set them, what a reference
// names and how many colour channels a colour takes, and its bound operations.
#include <iosfwd>
#include <string>

namespace engine {

// Prints every registered type (or the one named), by name. Returns false, having printed
// nothing, when `only` names no registered type.
bool ListTypes(std::ostream& out, const std::string& only = "");

}  // namespace engine
