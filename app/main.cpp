// deflect: the game. The command line picks the kind of run (windowed play,
// a headless run with a fixed frame time, a scene check); Startup.cpp holds
// what every run does first.
#include <iostream>

#include "app/Options.h"
#include "app/Startup.h"

int main(int argc, char** argv) {
  deflect::ParseResult parsed = deflect::ParseOptions(argc, argv);
  if (parsed.exitCode) {
    (*parsed.exitCode == deflect::kExitOk ? std::cout : std::cerr) << parsed.message << "\n";
    return *parsed.exitCode;
  }
  return deflect::Run(parsed.options, std::cout, std::cerr);
}
