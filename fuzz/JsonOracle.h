#pragma once
// The save files' targets judge a reader against the bytes parsed apart from it. A file whose
// top-level key is written twice, or that nests deeper than the reader accepts, is one the oracle
// does not judge: either reading of it is fair.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace fuzz {

struct ParsedApart {
  nlohmann::json value;  // discarded when the bytes are not one whole JSON value
  bool duplicateKey = false;
  int deepest = 0;
};

// Parses the bytes, stopping below `maxDepth`.
inline ParsedApart ParseApart(const uint8_t* data, size_t size, int maxDepth) {
  ParsedApart p;
  std::set<std::string> keys;
  auto watch = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    if (depth > p.deepest) p.deepest = depth;
    if (event == nlohmann::json::parse_event_t::key && depth == 1 && !keys.insert(parsed.get<std::string>()).second)
      p.duplicateKey = true;
    return depth <= maxDepth;
  };
  p.value = nlohmann::json::parse(data, data + size, watch, /*allow_exceptions=*/false);
  return p;
}

}  // namespace fuzz
