#pragma once
// The recording writer: what acted on a run (its pointer events and keys, kept by InputFeed.h
// while --record is given) and its seed, written as a file that --input replays.
#include <iosfwd>

#include "app/Options.h"

namespace deflect {

struct Startup;

// Writes the recorded events with the seed to --record's file (whole or not at all); on failure
// prints why and returns false. Does nothing without --record.
bool SaveRecording(const AppOptions& options, const Startup& startup, std::ostream& err);

}  // namespace deflect
