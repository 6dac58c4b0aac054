#pragma once
// The engine's diagnostics: one function for every warning and error that the
// engine itself notices at run time (an object moved under a destroyed parent,
// a scene index out of range, a broken mesh). It lives in core, below every
// other layer, so that each can report through it; the game's debug log
// (save/Log) sends its lines here too when no log sink is installed.
//
// By default a line goes to stderr as "warning: /Path/To/Object: message".
// Tests and tools install a sink to capture the diagnostics instead.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class GameObject;

enum class DiagLevel { Info, Warning, Error };

// One diagnostic; the views live only for the call to the sink.
struct Diagnostic {
  DiagLevel level;
  std::string_view path;     // object path where it applies ("/Root/Child"), or "" when none
  std::string_view message;  // what happened, without the level or path
};

using DiagnosticSink = std::function<void(const Diagnostic&)>;

// Reports a diagnostic to the installed sink, or to stderr without one.
void Diagnose(DiagLevel level, std::string_view path, std::string_view message);
// Sends diagnostics to sink instead of stderr; an empty sink restores stderr.
// Returns the sink that was installed before, so a test can put it back.
DiagnosticSink SetDiagnosticSink(DiagnosticSink sink);

// The level as the default line starts with it ("warning: ").
std::string_view DiagnosticPrefix(DiagLevel level);
// The line that stderr shows for d, without the newline.
std::string FormatDiagnostic(const Diagnostic& d);
// The path of an object from its scene's root ("/Player/Hips"), for Diagnose.
std::string ObjectPath(const GameObject& go);

}  // namespace engine
