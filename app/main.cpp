// deflect: the game. The command line picks the kind of run (windowed play,
// a headless run drawn as on a steady display, a scene check); Startup.cpp holds
// what every run does first.
#include <iostream>

#include "app/Options.h"
#include "app/Startup.h"
#include "engine/assets/NameSuggestion.h"
#include "engine/assets/TypeListing.h"
#include "engine/assets/TypeRegistry.h"

int main(int argc, char** argv) {
  deflect::ParseResult parsed = deflect::ParseOptions(argc, argv);
  if (parsed.exitCode) {
    (*parsed.exitCode == deflect::kExitOk ? std::cout : std::cerr) << parsed.message << "\n";
    return *parsed.exitCode;
  }
  if (const auto& only = parsed.options.listTypes) {
    deflect::RegisterTypes();
    if (engine::ListTypes(std::cout, *only)) return deflect::kExitOk;
    std::vector<std::string> names;
    for (const engine::TypeInfo* t : engine::TypeRegistry::All()) names.push_back(t->name);
    const std::string near = engine::NearestName(*only, names);
    std::cerr << "deflect: --list-types: no type is named '" << *only << "'"
              << (near.empty() ? "" : "; did you mean '" + near + "'?") << "\n";
    return deflect::kExitUsage;
  }
  return deflect::Run(parsed.options, std::cout, std::cerr);
}
