/*
 * Routes each diagnostic to the installed sink, or writes it to stderr as one formatted line when
 * the sink is empty. Diagnose and SetDiagnosticSink share one function-local sink, so a swap takes
 * effect from the next call.
 */
#include "engine/core/Diagnostics.h"

#include <cstdio>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {
// Built on first use, so a diagnostic raised during static initialisation still finds a
// constructed sink.
DiagnosticSink& CurrentSink() {
  static DiagnosticSink sink;
  return sink;
}
}  // namespace

std::string_view DiagnosticPrefix(DiagLevel level) {
  switch (level) {
    case DiagLevel::Info: return "info: ";
    case DiagLevel::Warning: return "warning: ";
    case DiagLevel::Error: return "error: ";
  }
  return "";
}

std::string FormatDiagnostic(const Diagnostic& d) {
  std::string line(DiagnosticPrefix(d.level));
  if (!d.path.empty()) {
    line += d.path;
    line += ": ";
  }
  line += d.message;
  return line;
}

void Diagnose(DiagLevel level, std::string_view path, std::string_view message) {
  const Diagnostic d{level, path, message};
  if (auto& sink = CurrentSink()) {
    sink(d);
    return;
  }
  // One write per line so that lines from several sources do not interleave mid-line.
  const std::string line = FormatDiagnostic(d) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

DiagnosticSink SetDiagnosticSink(DiagnosticSink sink) { return std::exchange(CurrentSink(), std::move(sink)); }

// Starts from the object's own name and prepends each ancestor: "/Hips" becomes "/Player/Hips".
std::string ObjectPath(const GameObject& go) {
  std::string p = "/" + go.name;
  for (Transform* t = go.transform().parent(); t; t = t->parent()) p = "/" + t->gameObject().name + p;
  return p;
}

}  // namespace engine
