#pragma once
// What every kind of run does before its first frame, and the pieces the
// runners share.
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/SceneWatch.h"
#include "engine/input/InputScript.h"
#include "game/bot/Autoplay.h"

namespace deflect {

// The state a run starts from.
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
};

// The folder with build.json: --assets, else beside the program, else the
// source tree's (built in at configure time). Empty when there is none.
std::string FindAssetsDir(const AppOptions& options);
// Registers every engine type that scene files can name.
void RegisterTypes();
// Seeds the random source, points the preferences at the data folder, reads
// the input script, installs the build list and loads scene 0. On failure
// prints why to err and returns the exit code to stop with.
std::optional<int> Start(const AppOptions& options, Startup& startup, std::ostream& out, std::ostream& err);
// Starts frame `frame` (0 is the first of the run) and feeds its scripted pointer events and
// keys and the bot's pointer events; `dt` is the last frame's time. Frames count on while the
// level is paused, so a recording's frame numbers are the program's frames, paused or not; the
// bot waits out a pause.
void FeedInput(Startup& startup, long frame, double dt);
// Feeds one pointer event to Input, as a window or a script would, and records it when asked.
void Feed(Startup& startup, const engine::InputScript::Event& event);
// Acts on a key of the window or a script ("escape" and "p" pause and resume, "focus-lost"
// pauses, "r" restarts the level) and records it when asked.
void PressKey(Startup& startup, const engine::InputScript::KeyEvent& key);
// Runs one frame of dt seconds, or, while the level is paused, only lets the screens take the
// pointer. Returns the physics steps that ran.
int RunFrame(float dt);
// Looks at frame `frame`, which has just run, as a player would: the frame's one look, kept in
// startup.seen, which the bot and a runner that asks which screen shows share. A second call for
// the same frame reads the same look.
const Dravent::Sight& LookAtFrame(Startup& startup, long frame);
// Looks at the frame that just ran and shows it to the bot, when there is one.
void ShowBot(Startup& startup, long frame);
// Writes the recorded events with the seed to --record's file (whole or not at all); on failure
// prints why and returns false.
bool SaveRecording(const AppOptions& options, const Startup& startup, std::ostream& err);

// Runs the frames without a window; returns the exit code.
int RunHeadless(const AppOptions& options, Startup& startup, std::ostream& out, std::ostream& err);
// Opens the window and runs until it is closed or the frames are done; returns the exit code.
int RunWindowed(const AppOptions& options, Startup& startup, std::ostream& out, std::ostream& err);
// Parses nothing: runs the program as the options say (check scenes, headless or windowed).
int Run(const AppOptions& options, std::ostream& out, std::ostream& err);

}  // namespace deflect
