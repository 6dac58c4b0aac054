/*
 * Turns the command line into checked options, or into an exit code and a message when help was
 * asked for or something is wrong. CLI11 splits the arguments and fills flags and raw text; the
 * code after the parse converts the text, checks ranges and refuses flags that contradict each
 * other. The first problem found ends the work, so one message comes back at a time. The order of
 * the checks matters, because later ones read options that earlier ones have set, such as the
 * course before the difficulty and the bot before the levels.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "game/bot/Person.h"

namespace deflect {
namespace {

// Whole numbers and decimals are read here rather than by CLI11 so that every
// bad value gets a message that names the flag and says what it must be.
template <class T>
bool ParseWhole(const std::string& text, T& out) {
  // from_chars takes no leading space or plus sign and reports a number too large for T as an
  // error. It stops at the first character that doesn't fit, so "12abc" leaves ptr short of end
  // and is refused rather than read as 12.
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

// Accepts whatever strtod reads to the last character, so "0.5s" fails but "nan" and "inf" pass.
// The callers' range tests have to turn those away.
bool ParseDecimal(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

// The shortest --dt frame time. The frame loop runs on a float clock, so a
// double such as 1e-300 would pass "above 0" here and then become 0 there, and
// a run would pass no game time at all; no real frame is shorter than this.
constexpr double kMinFrameTime = 1e-4;

// Builds the result for a command line that can't be run: the usage exit code and the message,
// with a pointer to the help added. Callers return it at once, so options read up to then are
// dropped.
ParseResult Usage(std::string message) {
  ParseResult r;
  r.exitCode = kExitUsage;
  r.message = std::move(message) + "\nRun 'deflect --help' for the flags.";
  return r;
}

}  // namespace

// Declares the flags, parses, then checks them in dependency order. Options reach the caller only
// through the last return; help and errors return a ParseResult of their own with a message.
ParseResult ParseOptions(int argc, const char* const* argv) {
  AppOptions o;
  // CLI11 keeps references to these strings and writes to them during app.parse, so they must stay
  // in scope until then. The same holds for the strings declared further down, next to their
  // flags.
  std::string frames, dt, hz, seed, size, renderScale, levels;
  CLI::App app{"Deflect: turn the shield ring so that every bullet meets a shield of its own colour.", "deflect"};
  app.add_flag("--headless", o.headless,
               "Run without a window and draw nothing, as on a steady display of --display-hz (needs --frames, or "
               "--autoplay to play to the end)");
  app.add_flag("--autoplay", o.autoplay,
               "The bot plays the current level through the pointer, with a person's reaction time and finger "
               "speed; headless, to the level's end");
  std::string bot;
  app.add_option("--bot", bot,
                 "The bot plays as a person of this profile (and --autoplay is implied): expert reacts in about "
                 "150 ms and drags up to 3000 px/s, casual in about 250 ms with slower drags and more aim error, "
                 "novice in about 400 ms with larger errors, sometimes late (default expert). The seed draws the "
                 "person and their tries")
      ->type_name("expert|casual|novice");
  app.add_option("--levels", levels,
                 "With --autoplay --headless: store level A as progress, play levels A to B in turn and print one "
                 "line per level (exit 0 when all are won)")
      ->type_name("A-B");
  app.add_option("--record", o.record,
                 "Write every pointer event of the run (window or bot) and the seed to this file, for --input")
      ->type_name("FILE");
  app.add_option("--frames", frames, "Number of simulation frames (1/60 s each) to run, then exit (0 or more)")
      ->type_name("N");
  app.add_option("--display-hz", hz,
                 "Headless: draw as a display of H Hz, 1 to 1000 (default 60). The game still runs 1/60 s "
                 "frames, as many as the display's time asks for (2 a drawn frame at 30 Hz, sometimes none at 144, "
                 "at most 4); the bot looks and its pointer is taken at the drawn frames only. A script's or a "
                 "recording's events keep their frames, so they give the same line at any rate")
      ->type_name("H");
  app.add_option("--dt", dt,
                 "The old frame model, for recordings and tests made before the fixed 1/60 s frame: every frame "
                 "advances the game by this many seconds, 0.0001 to 1 (--dt 0.016666666666666666 is the same as "
                 "the default)")
      ->type_name("SECONDS");
  app.add_option("--seed", seed, "Seed of the run, so that runs repeat: each scene's random source, and the bot's person and tries "
                 "(default 1)")->type_name("K");
  app.add_option("--data-dir", o.dataDir, "Folder for saved progress (default: the user's data folder)")->type_name("DIR");
  app.add_option("--input", o.inputScript, "JSON file of pointer events and keys to replay, each at its simulation frame")->type_name("FILE");
  app.add_option("--size", size, "Screen size as WIDTHxHEIGHT pixels (default 1080x1920; a window opens at 540x960)")->type_name("WxH");
  app.add_option("--screenshot", o.screenshot, "Save the last frame as this PNG file (needs --frames)")->type_name("FILE.png");
  app.add_option("--render-scale", renderScale,
                 "Draw the 3D scene at this fraction of the window's resolution, 0.25 to 1 (default: adapt "
                 "to hold the frame rate in a window, 1 for screenshots)")
      ->type_name("S");
  app.add_option("--assets", o.assetsDir, "Folder holding build.json (default: found next to the program)")->type_name("DIR");
  // A flag with an optional value: expected(0, 1) lets it stand alone. No variable is bound to it,
  // so its value is read after the parse through the returned pointer, as for the type listing and
  // the difficulty.
  auto* check = app.add_option("--check-scenes", "Check every scene and template file of a folder, or every scene "
                                                 "of a build file, or one scene file (default: the assets folder) "
                                                 "and exit: 0 when all load, 1 otherwise");
  check->expected(0, 1)->type_name("[DIR|BUILD.json|SCENE.json]");
  // Level-author tools.
  std::string scene;
  app.add_option("--scene", scene,
                 "Open this scene directly: K, a build-list index from 1, or a scene file inside the assets folder "
                 "(of the build list or not). Stored progress is neither read nor written")
      ->type_name("K|PATH");
  app.add_flag("--watch", o.watch,
               "In a window: reload the scene when one of its files changes on disk; a file with mistakes keeps "
               "the running scene and shows the mistakes over it");
  // Types for scene authors, printed from the type registry so the listing cannot fall behind the code.
  auto* listTypes = app.add_option("--list-types", "Print every component type that scenes can use, with its fields "
                                                   "(kind, default, required, what a reference names, colour "
                                                   "channels) and bound operations, or only TYPE, and exit");
  listTypes->expected(0, 1)->type_name("[TYPE]");
  // Accessibility, for tests and screenshots: shows the colours' symbols for this run only.
  app.add_flag("--colour-symbols", o.colourSymbols,
               "Show each colour's symbol on the shields, turrets and bullets for this run, without storing the "
               "setting");

  // The difficulty table, for level designers.
  std::string runs, jobs;
  // Alone, a mode of its own (the table); after --course, the generator's knob.
  auto* difficulty = app.add_option("--difficulty",
               "Play every level (or --levels A-B) with every --bot profile over --runs seeds at display rates of "
               "30, 60 and 120 Hz, in worker processes over the machine's cores, and write difficulty.csv (level, "
               "profile, hz, runs, wins and more) and difficulty.png (win rate per level) into --out. With "
               "--course: D, how hard the course is, 1 (gentle) to 3 (hard), default 2");
  difficulty->expected(0, 1)->type_name("[D]");
  std::string course;
  app.add_option("--course", course,
                 "Generate the course of this seed, prove it with the bot (the expert must win every run, the "
                 "casual player about as often as --difficulty asks; a rejected candidate gives way to the next) "
                 "and open it; with --out FILE, write its scene file instead. Stored progress is neither read nor "
                 "written")
      ->type_name("SEED");
  app.add_option("--runs", runs, "With --difficulty: seeds a cell of the table, 1 to 100000 (default 50)")->type_name("N");
  app.add_option("--out", o.outDir,
                 "With --difficulty: the folder for difficulty.csv and difficulty.png (default .); with --course: "
                 "the scene file to write")
      ->type_name("DIR|FILE");
  app.add_option("--jobs", jobs, "With --difficulty: runs at once, 1 to 256 (default: one a core)")->type_name("J");

  try {
    // CLI11 reports both a request for help and a mistake by throwing. CallForHelp derives from
    // ParseError, so its handler has to come first, or asking for help would end as a usage error.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    ParseResult r;
    r.exitCode = kExitOk;
    r.message = app.help();
    return r;
  } catch (const CLI::ParseError& e) {
    return Usage(std::string("deflect: ") + e.what());
  }

  // Read before the difficulty, whose meaning depends on whether a course was asked for. Parsing
  // into an unsigned type already refuses a minus sign, so no test for negative numbers is needed.
  if (app.count("--course")) {
    uint64_t k = 0;
    if (!ParseWhole(course, k)) return Usage("deflect: --course must be a whole number of 0 or more, got '" + course + "'");
    o.course = k;
  }
  if (difficulty->count() > 0) {
    // Without a value CLI11 gives one empty result.
    const std::string d = difficulty->results().empty() ? std::string() : difficulty->results().front();
    // One flag serves two modes. With a course it must carry a value from 1 to 3, which goes to
    // courseDifficulty while o.difficulty stays false; without a course it must carry none and
    // turns on the table. Later checks can therefore take o.difficulty to mean the table alone.
    if (o.course) {
      if (d.empty()) return Usage("deflect: --difficulty with --course needs D, 1 (gentle) to 3 (hard)");
      if (!ParseWhole(d, o.courseDifficulty) || o.courseDifficulty < 1 || o.courseDifficulty > 3)
        return Usage("deflect: --difficulty with --course must be 1 (gentle) to 3 (hard), got '" + d + "'");
    } else {
      if (!d.empty())
        return Usage("deflect: --difficulty " + d +
                     ": a value is the knob of --course; alone, --difficulty plays the table and takes none");
      o.difficulty = true;
    }
  }
  // The option is set even when the flag came without a value, which keeps "asked for, no path
  // given" apart from "not asked for". The mode test near the end looks only at whether it is set.
  // The type listing works the same way.
  if (check->count() > 0) o.checkScenes = check->results().empty() ? std::string() : check->results().front();
  if (listTypes->count() > 0) o.listTypes = listTypes->results().empty() ? std::string() : listTypes->results().front();
  if (app.count("--frames")) {
    long n = 0;
    if (!ParseWhole(frames, n) || n < 0)
      return Usage("deflect: --frames must be a whole number of 0 or more, got '" + frames + "'");
    o.frames = n;
  }
  if (app.count("--dt")) {
    double v = 0;
    // The range is written as a negated "inside" test on purpose: comparisons with NaN are false,
    // so "nan" is refused here, while v < kMinFrameTime || v > 1.0 would let it through. The
    // display rate and the render scale are tested in the same form.
    if (!ParseDecimal(dt, v) || !(v >= kMinFrameTime && v <= 1.0))
      return Usage("deflect: --dt must be a number of seconds from 0.0001 to 1, got '" + dt + "'");
    o.dt = v;
  }
  if (app.count("--display-hz")) {
    double v = 0;
    if (!ParseDecimal(hz, v) || !(v >= 1.0 && v <= 1000.0))
      return Usage("deflect: --display-hz must be a number of frames a second from 1 to 1000, got '" + hz + "'");
    if (!o.headless) return Usage("deflect: --display-hz is for headless runs; a window draws at its display's rate");
    // The headless runner uses the frame time when there is one and 1 / hz otherwise, so a rate
    // given beside it would have no effect. This needs --dt to have been read already.
    if (o.dt)
      return Usage("deflect: --display-hz paces the 1/60 s frames, so it cannot go with --dt, the old model where "
                   "every frame is one of --dt seconds");
    o.displayHz = v;
  }
  // The conversion runs only when the flag was given, so o.seed otherwise keeps its default.
  // seedGiven tells a seed that was typed from the default even when the two numbers are equal.
  if (app.count("--seed") && !ParseWhole(seed, o.seed))
    return Usage("deflect: --seed must be a whole number of 0 or more, got '" + seed + "'");
  o.seedGiven = app.count("--seed") > 0;
  if (app.count("--bot")) {
    if (!Dravent::FindProfile(bot))
      return Usage("deflect: --bot must be one of " + Dravent::ProfileNames() + ", got '" + bot + "'");
    o.bot = bot;
    // Naming a profile is enough to make the bot play. This must be set before the levels are
    // checked, so that "--headless --bot casual --levels 1-3" passes without --autoplay.
    o.autoplay = true;
  }
  if (app.count("--levels")) {
    // Splits at the first dash: "3-7" gives a = 3 and b = 7, and "5-5" is a single level. "-1-3"
    // has nothing before its first dash and fails to parse, and "1--3" gives b = -3, which is
    // below a.
    auto dash = levels.find('-');
    int a = 0, b = 0;
    if (dash == std::string::npos || !ParseWhole(levels.substr(0, dash), a) || !ParseWhole(levels.substr(dash + 1), b) ||
        a < 1 || b < a)
      return Usage("deflect: --levels must be A-B with 1 <= A <= B, got '" + levels + "'");
    if (!o.difficulty && (!o.autoplay || !o.headless))
      return Usage("deflect: --levels goes with --autoplay --headless, or with --difficulty");
    o.levels = std::pair{a, b};
  }
  if (app.count("--scene")) {
    if (scene.empty()) return Usage("deflect: --scene needs a build-list index or a scene file");
    // Relies on o.levels being filled in just above; moved earlier, this test would let the two
    // flags through together.
    if (o.levels) return Usage("deflect: --scene opens one scene without stored progress, so it cannot go with --levels");
    o.scene = scene;
  }
  // The value is written straight into the options, whose default stands when the flag is absent.
  // A value out of range also lands there, but the return then discards the options.
  if (app.count("--runs") && (!ParseWhole(runs, o.runs) || o.runs < 1 || o.runs > 100000))
    return Usage("deflect: --runs must be a whole number from 1 to 100000, got '" + runs + "'");
  if (app.count("--jobs") && (!ParseWhole(jobs, o.jobs) || o.jobs < 1 || o.jobs > 256))
    return Usage("deflect: --jobs must be a whole number from 1 to 256, got '" + jobs + "'");
  if (app.count("--out") && o.outDir.empty()) return Usage(o.course ? "deflect: --out needs a file" : "deflect: --out needs a folder");
  if (o.course) {
    // Checks which flags were typed, not the values they set, so the message can name the exact
    // flag in the way. --difficulty is not in the list, as it sets how hard the course is.
    for (const char* flag : {"--runs", "--jobs", "--scene", "--levels", "--input", "--watch"})
      if (app.count(flag))
        return Usage(std::string("deflect: --course opens a course of its own, so it cannot go with ") + flag);
    if (app.count("--out")) {
      // --out is one flag with two meanings. For a course its value is a file, so it moves to
      // courseOut and outDir goes back to the current folder. From here on a non-empty courseOut
      // marks the mode that writes a file and plays nothing.
      o.courseOut = o.outDir;
      o.outDir = ".";
      // --bot is listed beside --autoplay although it implies it, because count sees only flags
      // that were typed, not what they turned on.
      for (const char* flag : {"--headless", "--autoplay", "--bot", "--frames", "--record", "--screenshot"})
        if (app.count(flag))
          return Usage(std::string("deflect: --course with --out writes the file and plays nothing, so it cannot go with ") +
                       flag);
    }
  }
  // These belong to the table, with --out also allowed for a course. The flag is wrapped in a
  // std::string so that == compares the text and not two pointers.
  for (const char* flag : {"--runs", "--out", "--jobs"})
    if (app.count(flag) && !o.difficulty && !(o.course && std::string(flag) == "--out"))
      return Usage(std::string("deflect: ") + flag + " goes with --difficulty");
  // Only the table mode gets here with o.difficulty true, so a course with its own difficulty
  // value may still use flags such as --headless or --data-dir.
  if (o.difficulty)
    for (const char* flag : {"--headless", "--autoplay", "--bot", "--frames", "--dt", "--display-hz", "--input",
                             "--record", "--screenshot", "--watch", "--scene", "--data-dir"})
      if (app.count(flag))
        return Usage(std::string("deflect: --difficulty plays runs of its own, so it cannot go with ") + flag);
  if (o.watch && o.headless)
    return Usage("deflect: --watch reloads the scene in a window, so it cannot go with --headless");
  if (app.count("--record")) {
    // The error_code overloads return false instead of throwing when a path can't be examined, so
    // a bad path ends in a usage message.
    std::error_code ec;
    const std::filesystem::path file(o.record);
    // A bare name such as "run.json" has no parent path, so the current folder is tested instead.
    // "logs/run.json" needs the folder logs to exist already, and "logs/" is refused because it
    // has no file name.
    const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    if (o.record.empty() || std::filesystem::is_directory(file, ec) || !file.has_filename())
      return Usage("deflect: --record needs a file, got '" + o.record + "'");
    if (!std::filesystem::is_directory(dir, ec))
      return Usage("deflect: --record: there is no folder " + dir.string());
  }
  if (app.count("--size")) {
    // Only a lowercase x separates the sides: "540x960" gives w = 540 and h = 960. In "1x2x3" the
    // second part is "2x3", which ParseWhole refuses because of what follows the 2.
    auto x = size.find('x');
    int w = 0, h = 0;
    if (x == std::string::npos || !ParseWhole(size.substr(0, x), w) || !ParseWhole(size.substr(x + 1), h) || w < 1 ||
        h < 1 || w > 16384 || h > 16384)
      return Usage("deflect: --size must be WIDTHxHEIGHT with each side 1 to 16384 pixels, got '" + size + "'");
    o.width = w;
    o.height = h;
    o.sizeGiven = true;
  }
  if (app.count("--render-scale")) {
    double v = 0;
    if (!ParseDecimal(renderScale, v) || !(v >= 0.25 && v <= 1.0))
      return Usage("deflect: --render-scale must be a number from 0.25 to 1, got '" + renderScale + "'");
    o.renderScale = v;
  }
  // A flag typed with an empty value is an error, while a flag left out is fine, so count is
  // tested along with the text.
  if (app.count("--data-dir") && o.dataDir.empty()) return Usage("deflect: --data-dir needs a folder");
  if (app.count("--assets") && o.assetsDir.empty()) return Usage("deflect: --assets needs a folder");
  if (app.count("--input") && o.inputScript.empty()) return Usage("deflect: --input needs a file");

  // These rules concern runs that play the game. Checking scenes, listing types, the difficulty
  // table and writing a course file do not need a frame count, so they skip the block.
  if (!o.checkScenes && !o.listTypes && !o.difficulty && o.courseOut.empty()) {
    if (o.headless && !o.frames && !o.autoplay)
      return Usage("deflect: --headless needs --frames N (or --autoplay), since there is no window to close");
    // With a frame count the headless runner plays that many frames and never reaches the loop
    // that goes through the levels.
    if (o.levels && o.frames) return Usage("deflect: --levels plays each level to its end, so it cannot go with --frames");
    if (!o.screenshot.empty()) {
      if (!o.frames) return Usage("deflect: --screenshot needs --frames N, to know which frame to save");
      if (o.headless) return Usage("deflect: --screenshot draws the frame, so it cannot go with --headless");
      // Takes the text from the last dot and lowers its case, so "shot.PNG" passes and "shot" is
      // refused. The cast to unsigned char is needed because tolower is undefined for negative
      // char values.
      auto dot = o.screenshot.rfind('.');
      std::string ext = dot == std::string::npos ? "" : o.screenshot.substr(dot);
      for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (ext != ".png") return Usage("deflect: --screenshot must name a .png file, got '" + o.screenshot + "'");
    }
  }
  ParseResult r;
  r.options = std::move(o);
  // Set after the move, on the options the caller will get. argv[0] may be missing or null, in
  // which case the path is left empty.
  r.options.programPath = argc > 0 && argv[0] ? argv[0] : "";
  return r;
}

// Puts a program name in front, since the other overload expects one at argv[0]; programPath is
// therefore "deflect" here. The pointers refer into args, which outlives the call.
ParseResult ParseOptions(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"deflect"};
  for (auto& a : args) argv.push_back(a.c_str());
  return ParseOptions(static_cast<int>(argv.size()), argv.data());
}

}  // namespace deflect
