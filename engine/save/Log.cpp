/*
 * Routes each log line through one process-wide sink: an installed sink receives the line, and
 * with none the line becomes a diagnostic of the matching level.
 */
#include "engine/save/Log.h"

#include <utility>

#include "engine/core/Diagnostics.h"

namespace engine {
namespace {
DiagLevel ToDiagLevel(Log::Level level) {
  switch (level) {
    case Log::Level::Info: return DiagLevel::Info;
    case Log::Level::Warning: return DiagLevel::Warning;
    case Log::Level::Error: return DiagLevel::Error;
  }
  return DiagLevel::Error;
}

// A function-local static is built on first use, so a line logged during static initialisation
// still finds a valid, empty sink and falls through to the diagnostics.
Log::Sink& CurrentSink() {
  static Log::Sink sink;
  return sink;
}

void Write(Log::Level level, std::string_view message) {
  if (auto& sink = CurrentSink()) {
    sink(level, message);
    return;
  }
  Diagnose(ToDiagLevel(level), "", message);
}
}  // namespace

std::string_view Log::Prefix(Level level) { return DiagnosticPrefix(ToDiagLevel(level)); }

void Log::Info(std::string_view message) { Write(Level::Info, message); }
void Log::Warning(std::string_view message) { Write(Level::Warning, message); }
void Log::Error(std::string_view message) { Write(Level::Error, message); }

Log::Sink Log::SetSink(Sink sink) { return std::exchange(CurrentSink(), std::move(sink)); }

}  // namespace engine
