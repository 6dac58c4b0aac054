// The save file's bytes as prefs.json, read as a launch reads them and then written over as a won
// level writes: the reader never crashes, a file that is not one whole JSON value reads as all
// defaults, a progress key that holds a whole number in range reads as that number whatever the
// other keys hold, and what is written reads back the same.
#include <climits>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/save/Prefs.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/JsonOracle.h"

namespace {

const char* const kProgressKeys[] = {"Scene", "Level", "Points"};

// Files nested this deep are a reader's to refuse; the oracle judges only plainer ones.
constexpr int kJudgedDepth = 64;

struct Expected {
  bool whole = false;     // the bytes are one JSON object and nothing after it
  bool judged = false;    // plain enough to say what each progress key must read as
  nlohmann::json object;
};

// Parses the bytes independently of the reader: duplicate top-level keys and deep nesting make a
// file the oracle does not judge, since either reading of them is fair.
Expected Expect(const uint8_t* data, size_t size) {
  Expected e;
  // The JSON parser stops at a NUL byte as at the end of the input, yet JSON allows a raw NUL
  // nowhere: bytes after it are bytes after the value.
  if (std::memchr(data, 0, size)) {
    e.object = nlohmann::json(nlohmann::json::value_t::discarded);
    e.judged = true;
    return e;
  }
  const fuzz::ParsedApart p = fuzz::ParseApart(data, size, kJudgedDepth);
  e.object = p.value;
  e.whole = !e.object.is_discarded() && e.object.is_object();
  e.judged = !p.duplicateKey && p.deepest <= kJudgedDepth;
  return e;
}

bool InIntRange(const nlohmann::json& v) {
  if (v.is_number_unsigned()) return v.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX);
  return v.is_number_integer() && v.get<int64_t>() >= INT_MIN && v.get<int64_t>() <= INT_MAX;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  fuzz::UseScratchDataDir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::PlaceSaveFile(engine::Prefs::FilePath(), data, size);
  engine::Prefs::Reload();

  const Expected e = Expect(data, size);
  for (const char* key : kProgressKeys) {
    const bool has = engine::Prefs::HasKey(key);
    if (!e.object.is_discarded() && !e.object.is_object() && has)
      fuzz::Fail(std::string("a file that is no object gave \"") + key + "\" a value");
    if (e.object.is_discarded() && e.judged && has)
      fuzz::Fail(std::string("a file that is not one whole JSON value gave \"") + key + "\" a value");
    if (!e.whole || !e.judged) continue;
    auto it = e.object.find(key);
    if (it != e.object.end() && InIntRange(*it) &&
        (!has || engine::Prefs::GetInt(key) != static_cast<int>(it->get<int64_t>())))
      fuzz::Fail(std::string("\"") + key + "\" holds " + it->dump() + " but reads as " +
                 (has ? std::to_string(engine::Prefs::GetInt(key)) : std::string("missing")));
  }

  // The write a won level makes, then a new launch.
  const int level = size > 0 ? data[0] : 7;
  if (!engine::Prefs::SetInts({{"Scene", level}, {"Level", level}, {"Points", -level}}))
    fuzz::Fail("the preferences could not be written");
  engine::Prefs::Reload();
  if (engine::Prefs::GetInt("Scene", -1) != level || engine::Prefs::GetInt("Level", -1) != level ||
      engine::Prefs::GetInt("Points", 1) != -level)
    fuzz::Fail("what was written did not read back");
  return 0;
}
