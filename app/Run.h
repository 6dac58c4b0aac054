#pragma once
// The run: what the program does once its command line is read, from the start-up
// (Startup.h) through the frames of a window, a headless run or a scene check, to the recording
// written and the scratch data folder removed.
#include <iosfwd>

#include "app/Options.h"

namespace deflect {

struct Startup;

// Parses nothing: runs the program as the options say (the difficulty table, a scene check, a
// headless or a windowed run); returns the exit code.
int Run(const AppOptions& options, std::ostream& out, std::ostream& err);
// One run of the game, headless or in a window, from the start-up to the scratch folder removed:
// what Run does once it is neither a tool nor a check. A browser's proof worker plays its run
// through this, without the tools that fork.
int PlayRun(const AppOptions& options, std::ostream& out, std::ostream& err);
// Runs the frames without a window; returns the exit code.
int RunHeadless(const AppOptions& options, Startup& startup, std::ostream& out, std::ostream& err);
// Opens the window and runs until it is closed or the frames are done; returns the exit code.
int RunWindowed(const AppOptions& options, Startup& startup, std::ostream& out, std::ostream& err);

}  // namespace deflect
