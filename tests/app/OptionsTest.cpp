/*
 * Feeds ParseOptions lists of argument strings and checks the ParseResult it returns, without
 * starting the program. An empty exitCode means the options can be used; a set one means the
 * program should stop with that code and print message, which holds for the help text as well as
 * for mistakes. Tests of accepted lines therefore assert that exitCode is empty before they read
 * options. Refused lines are kept in tables of arguments and a piece of text the message must
 * contain. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Options.h"

namespace deflect {
namespace {

using Args = std::vector<std::string>;

TEST(Options, DefaultsRepeatAndFitAPhone) {
  ParseResult r = ParseOptions(Args{});
  // An assertion rather than an expectation: options read after a refusal would prove nothing, and
  // the streamed message says why the line was refused.
  ASSERT_FALSE(r.exitCode) << r.message;
  const AppOptions& o = r.options;
  EXPECT_FALSE(o.headless);
  EXPECT_FALSE(o.frames);
  EXPECT_DOUBLE_EQ(o.fixedDt(), 1.0 / 60.0);
  EXPECT_EQ(o.seed, 1u);
  EXPECT_EQ(o.width, 1080);
  EXPECT_EQ(o.height, 1920);
  // Unset here, which differs from the flag given without a folder: that stores an empty string.
  EXPECT_FALSE(o.checkScenes);
}

TEST(Options, EveryFlagIsRead) {
  // The seed is 2^64 - 1, the largest 64-bit value, so a parser going through a signed integer or
  // a double would lose it. "save here" is one argument with a space in it and must arrive whole.
  ParseResult r = ParseOptions(Args{"--headless", "--frames", "120", "--dt", "0.02", "--seed", "18446744073709551615",
                                    "--data-dir", "save here", "--input", "taps.json", "--size", "720x1280", "--assets",
                                    "art", "--render-scale", "0.5"});
  ASSERT_FALSE(r.exitCode) << r.message;
  const AppOptions& o = r.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 120);
  EXPECT_DOUBLE_EQ(o.fixedDt(), 0.02);
  EXPECT_EQ(o.seed, 18446744073709551615ull);
  EXPECT_EQ(o.dataDir, "save here");
  EXPECT_EQ(o.inputScript, "taps.json");
  EXPECT_EQ(o.width, 720);
  EXPECT_EQ(o.height, 1280);
  EXPECT_EQ(o.assetsDir, "art");
  EXPECT_TRUE(o.sizeGiven);
  // Exact comparison works because 0.5 has an exact binary form.
  EXPECT_EQ(o.renderScale, 0.5);

  // The "--name=value" spelling is read like the two-argument one, and zero is a valid frame
  // count, not a missing one.
  EXPECT_EQ(ParseOptions(Args{"--headless", "--frames=0", "--dt=1"}).options.frames, 0);
  EXPECT_EQ(ParseOptions(Args{"--check-scenes"}).options.checkScenes, std::string());
  EXPECT_EQ(ParseOptions(Args{"--check-scenes", "levels"}).options.checkScenes, std::string("levels"));
  // The ending is matched whatever its case, while the stored name keeps the case given. The line
  // has --frames and no --headless because a screenshot is refused otherwise.
  ParseResult shot = ParseOptions(Args{"--frames", "30", "--screenshot", "Start.PNG"});
  ASSERT_FALSE(shot.exitCode) << shot.message;
  EXPECT_EQ(shot.options.screenshot, "Start.PNG");
}

TEST(Options, BadValuesStopWithAMessageNamingTheFlag) {
  struct Case {
    Args args;
    // Text the message must contain; usually the flag at fault, but ".png" for a wrong file
    // ending.
    const char* mentions;
  };
  // The --dt and --seed rows also carry --frames 1, since --headless alone is already refused over
  // --frames and would hide the value under test. Several values sit just past a limit: 16385 is
  // one over the widest size, and 18446744073709551616 one over the largest seed. "nan" needs its
  // own rows because every ordered comparison with it is false, so a check such as "below 0 or
  // above 1" would let it through. "0x100" as a size is width 0, not a hexadecimal number.
  const Case table[] = {
      {{"--headless", "--frames", "-5"}, "--frames"},
      {{"--headless", "--frames", "ten"}, "--frames"},
      {{"--headless", "--frames", "3.5"}, "--frames"},
      {{"--headless", "--frames", "99999999999999999999"}, "--frames"},
      {{"--headless", "--frames", "1", "--dt", "0"}, "--dt"},
      {{"--headless", "--frames", "1", "--dt", "-0.1"}, "--dt"},
      {{"--headless", "--frames", "1", "--dt", "1.01"}, "--dt"},
      {{"--headless", "--frames", "1", "--dt", "nan"}, "--dt"},
      {{"--headless", "--frames", "1", "--dt", "fast"}, "--dt"},
      // Above 0 as a double, but 0 in the float the frame loop runs on, or too short to be a frame.
      {{"--headless", "--frames", "1", "--dt", "1e-300"}, "--dt"},
      {{"--headless", "--frames", "1", "--dt", "1e-46"}, "--dt"},
      {{"--headless", "--frames", "1", "--dt", "0.00009"}, "--dt"},
      {{"--headless", "--frames", "1", "--dt", "1e400"}, "--dt"},
      {{"--headless", "--frames", "1", "--dt", "inf"}, "--dt"},
      {{"--headless", "--frames", "1", "--seed", "18446744073709551616"}, "--seed"},
      {{"--render-scale", "1e400"}, "--render-scale"},
      {{"--render-scale", "1e-300"}, "--render-scale"},
      {{"--render-scale", "nan"}, "--render-scale"},
      {{"--size", "99999999999x100"}, "--size"},
      {{"--size", "16385x100"}, "--size"},
      {{"--headless", "--frames", "1", "--seed", "-1"}, "--seed"},
      {{"--headless", "--frames", "1", "--seed", "0x10"}, "--seed"},
      {{"--size", "1080"}, "--size"},
      {{"--size", "0x100"}, "--size"},
      {{"--size", "100x-1"}, "--size"},
      {{"--size", "axb"}, "--size"},
      {{"--render-scale", "0.1"}, "--render-scale"},
      {{"--render-scale", "2"}, "--render-scale"},
      {{"--render-scale", "half"}, "--render-scale"},
      {{"--headless"}, "--frames"},
      {{"--screenshot", "out.png"}, "--frames"},
      {{"--frames", "2", "--screenshot", "out.jpg"}, ".png"},
      {{"--headless", "--frames", "2", "--screenshot", "out.png"}, "--headless"},
      {{"--data-dir", ""}, "--data-dir"},
      {{"--headless", "--autoplay", "--display-hz", "0.5"}, "--display-hz"},
      {{"--headless", "--autoplay", "--display-hz", "nan"}, "--display-hz"},
      {{"--headless", "--autoplay", "--display-hz", "60Hz"}, "--display-hz"},
      {{"--frames"}, "--frames"},
      {{"--unknown"}, "--unknown"},
      {{"stray"}, "stray"},
  };
  for (const Case& c : table) {
    std::string line;
    for (auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    ParseResult r = ParseOptions(c.args);
    // Must stop here on failure, since the next line dereferences exitCode; the rows after a
    // wrongly accepted one are then not tried.
    ASSERT_TRUE(r.exitCode);
    EXPECT_EQ(*r.exitCode, kExitUsage);
    EXPECT_NE(r.message.find(c.mentions), std::string::npos) << r.message;
  }
}

// The accepted side of the limits in the table of bad values: 0.0001 passes where 0.00009 fails,
// and 16384 where 16385 fails.
TEST(Options, TheEdgesOfEachRangeAreAccepted) {
  ParseResult r = ParseOptions(Args{"--headless", "--frames", "0", "--dt", "0.0001", "--seed", "0", "--size",
                                    "16384x1", "--render-scale", "0.25"});
  ASSERT_FALSE(r.exitCode) << r.message;
  // Compared as floats, so both sides round to the same nearest float and no tolerance is needed.
  EXPECT_EQ(static_cast<float>(r.options.fixedDt()), 0.0001f);
  EXPECT_EQ(r.options.seed, 0u);
  EXPECT_EQ(r.options.width, 16384);
  EXPECT_EQ(r.options.renderScale, 0.25);
  // The upper ends: 1 is accepted for both flags, while 1.01 seconds and a scale of 2 are refused.
  EXPECT_FALSE(ParseOptions(Args{"--headless", "--frames", "1", "--dt", "1", "--render-scale", "1"}).exitCode);
}

TEST(Options, HelpListsTheFlagsAndSucceeds) {
  ParseResult r = ParseOptions(Args{"--help"});
  // Help sets exitCode too, so a caller must look at its value to tell success from a usage error.
  ASSERT_TRUE(r.exitCode);
  EXPECT_EQ(*r.exitCode, kExitOk);
  for (const char* flag : {"--headless", "--frames", "--dt", "--seed", "--data-dir", "--input", "--size", "--screenshot",
                           "--check-scenes", "--assets"})
    EXPECT_NE(r.message.find(flag), std::string::npos) << flag;
}

TEST(Options, TheBotPlaysAsTheProfileNamedAndTheDisplayRateIsRead) {
  EXPECT_EQ(ParseOptions(Args{}).options.bot, "expert");
  // No --frames is needed here: --bot turns autoplay on, and a headless autoplay run is accepted
  // without a frame count.
  ParseResult r = ParseOptions(Args{"--headless", "--bot", "novice", "--display-hz", "59.94"});
  ASSERT_FALSE(r.exitCode) << r.message;
  EXPECT_TRUE(r.options.autoplay) << "--bot is the bot playing";
  EXPECT_EQ(r.options.bot, "novice");
  EXPECT_DOUBLE_EQ(r.options.hz(), 59.94);
  EXPECT_DOUBLE_EQ(ParseOptions(Args{"--headless", "--autoplay"}).options.hz(), 60);
  // Both ends of the display rate's range are included; 0.5 is refused in the table of bad values.
  for (const char* hz : {"1", "1000"}) EXPECT_FALSE(ParseOptions(Args{"--headless", "--autoplay", "--display-hz", hz}).exitCode);

  ParseResult bad = ParseOptions(Args{"--headless", "--bot", "pro"});
  ASSERT_TRUE(bad.exitCode);
  EXPECT_EQ(*bad.exitCode, kExitUsage);
  EXPECT_NE(bad.message.find("--bot must be one of expert|casual|novice, got 'pro'"), std::string::npos) << bad.message;
  const std::string help = ParseOptions(Args{"--help"}).message;
  // The last entry is a phrase rather than a flag: the help must also mention the old frame model.
  for (const char* flag : {"--bot", "--display-hz", "old frame model"})
    EXPECT_NE(help.find(flag), std::string::npos) << flag;
}

TEST(Options, ColourSymbolsAreOffUnlessAsked) {
  EXPECT_FALSE(ParseOptions(Args{}).options.colourSymbols);
  ParseResult r = ParseOptions(Args{"--colour-symbols", "--headless", "--frames", "1"});
  ASSERT_FALSE(r.exitCode) << r.message;
  EXPECT_TRUE(r.options.colourSymbols);
  EXPECT_NE(ParseOptions(Args{"--help"}).message.find("--colour-symbols"), std::string::npos);
}

}  // namespace
}  // namespace deflect

namespace deflect {
namespace {

// --difficulty is a mode alone and the generator's knob after --course; --out is a folder for the
// one and a file for the other.
TEST(Options, TheCourseAndItsKnob) {
  ParseResult r = ParseOptions(std::vector<std::string>{"--course", "20250314", "--difficulty", "3", "--out", "c.json"});
  ASSERT_FALSE(r.exitCode) << r.message;
  EXPECT_EQ(r.options.course, 20250314u);
  EXPECT_EQ(r.options.courseDifficulty, 3);
  EXPECT_EQ(r.options.courseOut, "c.json");
  // The 3 went to courseDifficulty, so the mode of the same name must stay off.
  EXPECT_FALSE(r.options.difficulty);
  ParseResult plain = ParseOptions(std::vector<std::string>{"--course", "7", "--headless", "--autoplay"});
  ASSERT_FALSE(plain.exitCode) << plain.message;
  EXPECT_EQ(plain.options.courseDifficulty, 2);
  EXPECT_TRUE(plain.options.courseOut.empty());
  // The argument after --difficulty is another flag, so it is not taken as a value and the mode is
  // switched on.
  ParseResult table = ParseOptions(std::vector<std::string>{"--difficulty", "--levels", "2-3"});
  ASSERT_FALSE(table.exitCode) << table.message;
  EXPECT_TRUE(table.options.difficulty);
  EXPECT_FALSE(table.options.course);

  struct Case {
    std::vector<std::string> args;
    // Part of the wording, not just the flag, because many rows name --course and the text tells
    // one refusal from another.
    const char* says;
  } cases[] = {
      {{"--course", "x"}, "--course must be a whole number"},
      {{"--course", "-1"}, "--course must be a whole number"},
      {{"--course", "1", "--difficulty", "4"}, "1 (gentle) to 3 (hard), got '4'"},
      {{"--course", "1", "--difficulty", "0"}, "1 (gentle) to 3 (hard), got '0'"},
      {{"--course", "1", "--difficulty"}, "needs D"},
      {{"--difficulty", "2"}, "a value is the knob of --course"},
      {{"--course", "1", "--scene", "1"}, "cannot go with --scene"},
      {{"--course", "1", "--levels", "1-2", "--headless", "--autoplay"}, "cannot go with --levels"},
      {{"--course", "1", "--runs", "3"}, "cannot go with --runs"},
      {{"--course", "1", "--out", "c.json", "--headless"}, "cannot go with --headless"},
      {{"--course", "1", "--out", ""}, "--out needs a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    ParseResult bad = ParseOptions(c.args);
    // Compares the optional itself, so a wrongly accepted line fails here without a dereference
    // and the remaining rows still run.
    EXPECT_EQ(bad.exitCode, kExitUsage);
    EXPECT_NE(bad.message.find(c.says), std::string::npos) << bad.message;
  }
}

}  // namespace
}  // namespace deflect
