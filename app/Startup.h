#pragma once
// The start-up: what every kind of run does before its first frame, and the state a run keeps
// from there on (Startup), which the frame (Frames.h), the input feed (InputFeed.h), the
// recording writer (Recording.h) and the runners (Run.h) work on. The running game's own state
// is Dravent::RunningGame's, which Start resets.
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/SceneWatch.h"
#include "engine/core/FrameLoop.h"
#include "engine/input/InputScript.h"
#include "game/bot/Autoplay.h"

// What works on the state below, declared with it.
#include "app/Frames.h"     // IWYU pragma: export
#include "app/InputFeed.h"  // IWYU pragma: export
#include "app/Recording.h"  // IWYU pragma: export
#include "app/Run.h"        // IWYU pragma: export
#include "engine/core/Scene.h"

namespace deflect {

// The state a run starts from, and the frames it has run.
struct Startup {
  std::optional<engine::InputScript> script;  // pointer events to replay, if --input was given
  std::string buildFile;                      // the build list in use, or empty when there is none
  uint64_t seed = 1;                          // the random source's seed of this run
  std::unique_ptr<Dravent::Autoplay> bot;     // plays through the pointer, with --autoplay
  Dravent::Eyes eyes;                         // what a look reads, found once per level
  Dravent::Sight seen;                        // the last look, at the frame that last ran
  bool recording = false;                     // --record: every pointer event is kept in `recorded`
  std::vector<engine::InputScript::Event> recorded;
  std::vector<engine::InputScript::KeyEvent> recordedKeys;  // --record: the keys that acted on the run
  SceneSource source;                         // builds the scenes; knows a load that failed
  std::string scratchDataDir;                 // --scene: a data folder of its own, removed at the end

  // The frames (Frames.h). `frame` numbers the simulation frames, paused or not: a script's and a
  // recording's events are at these numbers, and the summary's "frames" counts them.
  long frame = 0;                             // simulation frames run; the next one's number
  long drawn = 0;                             // drawn frames run
  std::optional<float> frameTime;             // --dt: each drawn frame is one frame of this length
  engine::FramePacer pacer;                   // else: simulation frames of 1/60 s, as the display asks
  // What the device (window, page) and the bot gave since the last simulation frame, fed at the
  // next one: the device's first, then the script's, then the bot's.
  std::vector<engine::InputScript::Event> devicePointer;
  std::vector<std::string> deviceKeys;
  std::vector<engine::InputScript::Event> botPointer;
  long scenesSeen = 0;                        // SceneSource::builds() when the frames last looked
  std::unique_ptr<engine::Scene> blank;       // drawn while there is no scene, made when first needed
};

// The random source's seed for a scene of the run: the same for scene K of a run with seed S
// however the scene was reached (--scene, a stored level, continue, retry), so that entering a
// level never changes what it does.
uint64_t SceneSeed(uint64_t runSeed, int buildIndex);

// The bot the options ask for, on a screen of width by height pixels: a person of --bot's
// profile drawn for the run's seed.
std::unique_ptr<Dravent::Autoplay> MakeBot(const AppOptions& options, uint64_t seed, int width, int height);

// The folder with build.json: --assets, else beside the program, else the
// source tree's (built in at configure time). Empty when there is none.
std::string FindAssetsDir(const AppOptions& options);
// Registers every engine type that scene files can name.
void RegisterTypes();
// Seeds the random source, points the preferences at the data folder, reads
// the input script, installs the build list and loads scene 0. On failure
// prints why to err and returns the exit code to stop with.
std::optional<int> Start(const AppOptions& options, Startup& startup, std::ostream& out, std::ostream& err);

}  // namespace deflect
