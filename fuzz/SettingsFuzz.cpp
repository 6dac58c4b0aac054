// The settings file's bytes as settings.json, read as a launch reads them and then written as a
// changed switch writes them: the reader never crashes or hangs, a switch that the file holds as
// true or false reads as that whatever the other keys hold, and what is written is never larger
// than the reader's ceiling, reads back with the new switch, and keeps every other switch.
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/JsonFile.h"
#include "engine/save/Prefs.h"
#include "engine/save/Settings.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/JsonOracle.h"

namespace {

const char* const kSwitches[] = {"effects", "music", "symbols", "hintSeen"};

// The bytes judged apart from the reader: a file plain enough to say what each switch must read
// as. Duplicate keys are not judged: either reading of them is fair.
struct Expected {
  bool judged = false;
  nlohmann::json object;
};

Expected Expect(const uint8_t* data, size_t size) {
  Expected e;
  if (size > engine::kSettingsMaxBytes || std::memchr(data, 0, size)) return e;
  const fuzz::ParsedApart p = fuzz::ParseApart(data, size, engine::kSettingsMaxDepth);
  e.object = p.value;
  e.judged = !p.duplicateKey && p.deepest <= engine::kSettingsMaxDepth && e.object.is_object();
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  fuzz::UseScratchDataDir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::fs::path file = engine::Settings::FilePath();
  fuzz::PlaceSaveFile(file, data, size);
  engine::Prefs::Reload();
  engine::Settings::Reload();

  const Expected e = Expect(data, size);
  for (const char* key : kSwitches) {
    const bool a = engine::Settings::GetBool(key, true), b = engine::Settings::GetBool(key, false);
    if (!e.judged) continue;
    auto it = e.object.find(key);
    const bool has = it != e.object.end() && it->is_boolean();
    if (has && (a != it->get<bool>() || b != it->get<bool>()))
      fuzz::Fail(std::string("\"") + key + "\" holds " + it->dump() + " but reads otherwise");
    if (!has && (!a || b)) fuzz::Fail(std::string("\"") + key + "\" holds no switch but did not read as its default");
  }

  // The first-play hint's write, then a new launch.
  const bool on = size > 0 && (data[0] & 1);
  if (!engine::Settings::SetBool("hintSeen", on)) fuzz::Fail("the settings could not be written");
  std::error_code ec;
  if (fuzz::fs::file_size(file, ec) > engine::kSettingsMaxBytes) fuzz::Fail("a write made a file the reader refuses");
  engine::Settings::Reload();
  if (engine::Settings::GetBool("hintSeen", !on) != on) fuzz::Fail("what was written did not read back");
  if (e.judged)
    for (const char* key : kSwitches) {
      auto it = e.object.find(key);
      if (std::strcmp(key, "hintSeen") != 0 && it != e.object.end() && it->is_boolean() &&
          engine::Settings::GetBool(key, !it->get<bool>()) != it->get<bool>())
        fuzz::Fail(std::string("the write lost the switch \"") + key + "\"");
    }
  return 0;
}
