#pragma once
// Reading the project's JSON files (scenes, templates, assets, the build list,
// the layer file, controllers, input scripts) with the limits that every loader
// relies on. It sits in core, the lowest layer, so that every reader above
// shares the same checks rather than a copy of them.
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

// Deepest nesting of lists and objects a file may have. Loaders and their
// messages walk values recursively, so a deeper file would exhaust the stack.
inline constexpr int kMaxJsonDepth = 200;

// Largest file read whole into memory. The biggest real asset is a few hundred
// kilobytes; the ceiling only stops a wrong or hostile file from costing
// gigabytes of memory once parsed.
inline constexpr size_t kMaxJsonFileBytes = size_t{16} << 20;

// How reading a JSON file went.
//   CannotOpen: there is no regular file to read (missing, a folder, a fifo or
//               device, no permission, a read error).
//   Malformed:  the bytes are not one JSON value: bad syntax, nesting deeper
//               than kMaxJsonDepth, a number too large to represent, a NUL byte,
//               bytes after the value, or a file larger than the ceiling.
// Either way problem says which, without the file name (callers add it).
enum class JsonFileStatus { Ok, CannotOpen, Malformed };

// Parses a whole file into out; maxBytes is the size ceiling and maxDepth the
// deepest nesting allowed (a reader that never walks nested values recursively
// may allow more).
JsonFileStatus ReadJsonFile(const std::string& path, nlohmann::json& out, std::string& problem,
                            size_t maxBytes = kMaxJsonFileBytes, int maxDepth = kMaxJsonDepth);

// ReadJsonFile for a loader that reports either failure in one message: "cannot open <what>: ..."
// or "bad JSON: ...", without the file name. `what` names the kind of file ("the layer file").
bool ReadJsonFileFor(const std::string& what, const std::string& path, nlohmann::json& out, std::string& message);

// Parses text already in memory with the same checks (fuzzing, tests).
JsonFileStatus ParseJsonText(const std::string& text, nlohmann::json& out, std::string& problem,
                             int maxDepth = kMaxJsonDepth);

}  // namespace engine
