#pragma once
// The command line of deflect, parsed into plain settings. Parsing never
// prints or exits, so tests can feed it argument lists directly.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace deflect {

// Exit codes of the program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the run itself failed (a scene did not load)
inline constexpr int kExitUsage = 2;    // the command line was wrong

struct AppOptions {
  bool headless = false;             // no window: a steady display of --display-hz, nothing drawn
  std::optional<long> frames;        // stop after this many frames; else run until closed
  // --dt: every drawn frame is one frame of this many seconds, the frame model of old recordings
  // and tests; without it the game runs simulation frames of 1/60 s, paced by the display.
  std::optional<double> dt;
  // --display-hz: a headless run is drawn as on a display of this rate (default 60): the bot looks,
  // and the pointer is taken, at the drawn frames only.
  std::optional<double> displayHz;
  uint64_t seed = 1;                 // seed of engine::Random, so runs repeat
  bool seedGiven = false;            // --seed was on the command line (else a recorded run's seed is used)
  bool autoplay = false;             // the bot plays through the pointer
  std::string bot = "expert";        // --bot: the profile of person the bot plays as (implies --autoplay)
  std::optional<std::pair<int, int>> levels;  // --levels A-B: the bot plays levels A to B in turn
  std::string record;                // every pointer event of the run is written here, with the seed
  std::string dataDir;               // where preferences live; empty: the user's data directory
  std::string inputScript;           // pointer events to replay, frame by frame
  int width = 1080;                  // window or screen size in pixels
  int height = 1920;
  bool sizeGiven = false;            // --size was on the command line (a window otherwise opens at 540x960)
  std::optional<double> renderScale; // fixed 3D render scale; a window adapts it to the frame rate without it
  std::string screenshot;            // PNG written after the last frame
  std::optional<std::string> checkScenes;  // check the scenes of this folder (empty: the assets folder) and exit
  std::optional<std::string> listTypes;    // print the scene types (empty: all, else the one named) and exit
  std::string assetsDir;             // folder with build.json; empty: found next to the program
  std::string programPath;           // argv[0], a fallback for finding the assets folder
  // Level-author tools.
  std::optional<std::string> scene;  // --scene K or PATH: open this scene directly, leaving stored progress alone
  bool watch = false;                // --watch: reload the scene in the window when one of its files changes
  bool colourSymbols = false;        // --colour-symbols: show the colours' symbols this run, storing nothing
  // The difficulty table: every level (or --levels) with every bot profile at 30, 60 and 120 Hz.
  bool difficulty = false;
  int runs = 50;                     // --runs: seeds a cell of the table
  std::string outDir = ".";          // --out: where difficulty.csv and difficulty.png go
  int jobs = 0;                      // --jobs: runs at once; 0 is one a core of the machine
  // A generated course: --course SEED generates and proves it, then opens it (or, with --out,
  // writes its scene file); --difficulty D with it is the generator's knob.
  std::optional<uint64_t> course;
  int courseDifficulty = 2;
  std::string courseOut;             // --out FILE with --course

  // The frame time of a run: --dt's, else the simulation frame's 1/60 s.
  double fixedDt() const { return dt.value_or(1.0 / 60.0); }
  // The display rate of a headless run: --display-hz, else 60.
  double hz() const { return displayHz.value_or(60.0); }
};

// What parsing produced: the options to run with, or an exit code and the
// text to print (help on stdout for code 0, the error on stderr otherwise).
struct ParseResult {
  AppOptions options;
  std::optional<int> exitCode;  // set when the program should stop at once
  std::string message;
};

// Parses argv (argv[0] is the program name).
ParseResult ParseOptions(int argc, const char* const* argv);
// The same, for a list of arguments without the program name (tests).
ParseResult ParseOptions(const std::vector<std::string>& args);

}  // namespace deflect
