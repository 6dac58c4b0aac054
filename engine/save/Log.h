#pragma once
// The debug log: short lines for developers ("Level 3 Start", a broken save
// file). Tests and tools install a sink to capture the lines instead; without
// one a line goes to the engine's diagnostics (engine/core/Diagnostics.h),
// which write it to stderr unless their own sink is installed.
#include <functional>
#include <string_view>

namespace engine {

class Log {
 public:
  enum class Level { Info, Warning, Error };
  // Receives every line; the text has no trailing newline.
  using Sink = std::function<void(Level, std::string_view)>;

  // An informational line ("Level 3 Start").
  static void Info(std::string_view message);
  // Something went wrong but the program carries on (a broken save file).
  static void Warning(std::string_view message);
  // Something failed that the caller reports as a failure.
  static void Error(std::string_view message);
  // Sends lines to sink instead of the diagnostics; an empty sink restores them.
  // Returns the sink that was installed before, so a test can put it back.
  static Sink SetSink(Sink sink);
  // The text a line has on stderr, with its level as prefix ("warning: ...").
  static std::string_view Prefix(Level level);
};

}  // namespace engine
