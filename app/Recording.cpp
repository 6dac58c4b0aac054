#include "app/Recording.h"

#include <filesystem>
#include <limits>
#include <ostream>
#include <string>

#include "app/Startup.h"
#include "engine/save/DataDir.h"

#include <nlohmann/json.hpp>

namespace deflect {
namespace fs = std::filesystem;

bool SaveRecording(const AppOptions& options, const Startup& startup, std::ostream& err) {
  if (options.record.empty()) return true;
  // One event a line, as the hand-made runs are written, so that a run reads and diffs well.
  std::string text = "{\"seed\": " + std::to_string(startup.seed) + ", \"events\": [";
  // Keys go in frame order among the pointer events, after those of their own frame, as they act.
  size_t key = 0;
  bool first = true;
  auto line = [&](const nlohmann::json& one) {
    text += (first ? "\n" : ",\n") + one.dump();
    first = false;
  };
  auto keysUpTo = [&](long frame) {
    for (; key < startup.recordedKeys.size() && startup.recordedKeys[key].frame <= frame; ++key)
      line({{"frame", startup.recordedKeys[key].frame}, {"type", "key"}, {"key", startup.recordedKeys[key].key}});
  };
  for (size_t i = 0; i < startup.recorded.size(); ++i) {
    const auto& e = startup.recorded[i];
    keysUpTo(e.frame - 1);
    const char* type = e.type == engine::InputScript::Type::Down ? "down"
                       : e.type == engine::InputScript::Type::Up ? "up"
                                                                  : "move";
    line({{"frame", e.frame}, {"type", type}, {"x", e.x}, {"y", e.y}});
  }
  keysUpTo(std::numeric_limits<long>::max());
  text += "\n]}\n";
  // Written beside the target and renamed over it, so a reader never finds half a run; only a
  // plain file (or the one a link leads to) is replaced, never a device, a fifo or a folder.
  const fs::path target(options.record);
  engine::RemoveLeftoverTemporaries(target, /*onlyOfEndedProcesses=*/true);
  std::string error;
  fs::path wrote;
  if (!engine::WriteFileAtomically(target, text, &error, &wrote)) {
    err << "deflect: --record: " << error << "\n";
    return false;
  }
  if (wrote != target)
    err << "deflect: --record: " << options.record << " is a link; the run is written to " << wrote.string() << "\n";
  return true;
}

}  // namespace deflect
