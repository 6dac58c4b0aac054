#pragma once
// Worker processes for the tools that play many headless runs (--difficulty, --course). The game
// keeps global state, so each run is played in a child forked from a parent that has loaded
// nothing; the child writes the run's summary line back through a pipe and exits.
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "app/Options.h"

namespace deflect {

// The options of one headless run of the bot: `profile` at `hz` with `seed`, started as `base`'s
// program. The caller names the assets folder and the scene.
AppOptions BotRunOptions(const AppOptions& base, const std::string& profile, int hz, uint64_t seed);

// A child playing one run, and what it has written back so far.
struct Worker {
  pid_t pid = -1;
  int fd = -1;
  std::string line;
};

// Forks a child that plays `run` with its output thrown away and writes back the first line of
// the summary; false (and no child) when the system refuses a process or a pipe.
bool StartWorker(const AppOptions& run, Worker& worker);
// One read of what the child has written; true once it has closed its end (or the pipe failed).
bool ReadWorker(Worker& worker);
// Reaps a worker whose pipe is done; returns the child's CPU time in seconds.
double FinishWorker(Worker& worker);
// The summary line the child wrote, up to its newline.
std::string WorkerLine(const Worker& worker);

}  // namespace deflect
