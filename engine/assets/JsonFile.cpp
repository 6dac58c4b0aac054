/*
 * Parses a JSON file while limiting how deeply it nests, and turns parser exceptions into a status
 * and a text for the caller.
 */
#include "engine/assets/JsonFile.h"

#include <fstream>

namespace engine {
namespace {
struct TooDeep {};
}  // namespace

JsonFileStatus ReadJsonFile(const std::string& path, nlohmann::json& out, std::string& problem) {
  std::ifstream in(path);
  if (!in) return JsonFileStatus::CannotOpen;
  try {
    // When parsing throws, the assignment never happens and out keeps its old value.
    out = nlohmann::json::parse(in, [](int depth, nlohmann::json::parse_event_t, const nlohmann::json&) {
      // Throwing stops the parse at once; returning false would only discard the value.
      if (depth > kMaxJsonDepth) throw TooDeep{};
      return true;
    });
  } catch (const TooDeep&) {
    problem = "lists and objects nest deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return JsonFileStatus::Malformed;
  } catch (const nlohmann::json::exception& e) {
    // parse_error, and out_of_range for a number such as 1e400.
    problem = e.what();
    return JsonFileStatus::Malformed;
  }
  return JsonFileStatus::Ok;
}

}  // namespace engine
