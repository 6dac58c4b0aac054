#pragma once
// Reading the project's JSON files (scenes, templates, assets, the build list,
// controllers) with the limits that every loader relies on.
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

// Deepest nesting of lists and objects a file may have. Loaders and their
// messages walk values recursively, so a deeper file would exhaust the stack.
inline constexpr int kMaxJsonDepth = 200;

// How reading a JSON file went.
enum class JsonFileStatus { Ok, CannotOpen, Malformed };

// Parses a whole file into out. Malformed covers bad syntax, nesting deeper
// than kMaxJsonDepth and a number too large to represent; problem then says which.
JsonFileStatus ReadJsonFile(const std::string& path, nlohmann::json& out, std::string& problem);

}  // namespace engine
