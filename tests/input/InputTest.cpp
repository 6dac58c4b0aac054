/*
 * Drives the static Input class three ways, by direct pointer calls, by an InputScript and by
 * hand-built SDL events, and checks the picture each frame gives: a down edge, an up edge, a held
 * flag and a position measured from the bottom left. Input is shared by the whole process, so the
 * tests that use it reset it first. A frame runs as BeginFrame, then events, then queries, since
 * BeginFrame is what ends the previous frame's edges. The remaining tests look at InputScript
 * alone: what it accepts and how precisely it explains a refusal.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/input/Input.h"
#include "engine/input/InputScript.h"

using engine::Input;
using engine::InputScript;

namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Reset();
    // The expected y values in the tests that keep this size come from its height: an event at y =
    // 120 from the top reads back as 1920 - 120 = 1800.
    Input::SetScreenSize(1080, 1920);
    Input::BeginFrame();
  }
};

// Expectations are written as bare braces, so the member order matters: {true, false, true} means
// pressed in this frame, not released, and still held.
struct Edges {
  bool down, up, held;
};

Edges Now() { return {Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0), Input::GetMouseButton(0)}; }

// The checks sit in a helper, so a failure is reported at these lines and not at the caller's;
// `what` is what tells the calls apart. EXPECT rather than ASSERT lets one call show all three
// flags.
void ExpectEdges(Edges want, const char* what) {
  Edges got = Now();
  EXPECT_EQ(got.down, want.down) << what << ": down";
  EXPECT_EQ(got.up, want.up) << what << ": up";
  EXPECT_EQ(got.held, want.held) << what << ": held";
}

}  // namespace

TEST_F(InputTest, EdgesLastOneFrameAndHeldFollowsThePress) {
  Input::OnPointerDown(10, 10);
  ExpectEdges({true, false, true}, "press frame");
  Input::BeginFrame();
  ExpectEdges({false, false, true}, "frame after the press");
  Input::OnPointerDown(12, 12);  // a repeated press while held is not a second press
  ExpectEdges({false, false, true}, "repeated press");
  Input::OnPointerUp(12, 12);
  ExpectEdges({false, true, false}, "release frame");
  Input::BeginFrame();
  ExpectEdges({false, false, false}, "frame after the release");
  Input::OnPointerUp(0, 0);  // a release without a press is no release
  ExpectEdges({false, false, false}, "stray release");
  // Buttons other than the primary one do not exist.
  Input::OnPointerDown(1, 1);
  // Button 0 is down at this point, so a query that ignored its argument would fail here.
  EXPECT_FALSE(Input::GetMouseButtonDown(1));
  EXPECT_FALSE(Input::GetMouseButton(1));
}

// A tap shorter than a frame leaves held false both before and after it. Edges worked out by
// comparing held between frames would miss it, so both have to be recorded as the events arrive.
TEST_F(InputTest, PressAndReleaseInOneFrameBothRegister) {
  Input::OnPointerDown(5, 5);
  Input::OnPointerUp(6, 6);
  ExpectEdges({true, true, false}, "tap within a frame");
  Input::BeginFrame();
  ExpectEdges({false, false, false}, "next frame");
}

// The flip is height minus y: with a height of 600, y = 150 becomes 450. The release at (200, 150)
// comes with no move before it, which shows that a release also carries the pointer along.
TEST_F(InputTest, PositionIsFlippedToBottomLeftOrigin) {
  Input::SetScreenSize(800, 600);
  Input::OnPointerMove(0, 0);  // top-left corner of the window
  EXPECT_EQ(Input::mousePosition(), engine::Vec3(0, 600, 0));
  Input::OnPointerDown(800, 600);  // bottom-right corner
  EXPECT_EQ(Input::mousePosition(), engine::Vec3(800, 0, 0));
  Input::OnPointerUp(200, 150);
  EXPECT_EQ(Input::mousePosition(), engine::Vec3(200, 450, 0));
  EXPECT_EQ(Input::screenWidth(), 800);
  EXPECT_EQ(Input::screenHeight(), 600);
  // A window reported with no size (minimised) still gives a size to divide by.
  Input::SetScreenSize(0, -4);
  // Zero and a negative size both come back as 1.
  EXPECT_EQ(Input::screenWidth(), 1);
  EXPECT_EQ(Input::screenHeight(), 1);
}

TEST_F(InputTest, ScriptFeedsEachFrameInOrder) {
  std::string err;
  auto script = InputScript::Load(DEFLECT_TEST_DATA "/tap_and_drag.json", &err);
  ASSERT_TRUE(script) << err;
  EXPECT_EQ(script->lastFrame(), 5);

  struct Want {
    Edges edges;
    float x, yFromBottom;
  };
  // One row per frame, with y already flipped: 1898 stands for 22 from the top of a 1920 high
  // screen. With no event yet the pointer reads as the top-left corner, (0, 1920). Frame 4 has no
  // events, so its position must carry over from frame 3.
  const Want want[] = {
      {{false, false, false}, 0, 1920},      // frame 0: nothing yet
      {{true, false, true}, 540, 960},       // frame 1: press
      {{false, false, true}, 600, 970},      // frame 2: drag
      {{false, true, false}, 610, 980},      // frame 3: a move, then the release (file order)
      {{false, false, false}, 610, 980},     // frame 4: nothing
      {{true, true, false}, 12, 1898},       // frame 5: press and release together
  };
  for (long f = 0; f < 6; ++f) {
    // BeginFrame has to precede Apply: called after it, it would wipe the edges the script has
    // just fed in.
    Input::BeginFrame();
    script->Apply(f);
    std::string what = "frame " + std::to_string(f);
    ExpectEdges(want[f].edges, what.c_str());
    EXPECT_EQ(Input::mousePosition().x, want[f].x) << what;
    EXPECT_EQ(Input::mousePosition().y, want[f].yFromBottom) << what;
  }
}

// A message is checked in two parts: the name handed to FromJson as a prefix, then the text that
// points at the entry and field. Entries are counted from zero, so the bare 7 in second place is
// entry 1.
TEST(InputScriptErrors, NameTheFileTheEntryAndTheField) {
  struct Case {
    const char* json;
    const char* expect;
  };
  // Every text here must be valid JSON, because parse throws before FromJson could report
  // anything. That is why the range case uses 1e39: it fits a double but is beyond the largest
  // float, about 3.4e38. Unknown fields are refused rather than skipped, so a misspelt name cannot
  // pass unnoticed.
  const Case cases[] = {
      {R"({"frame": 1})", "a list of events"},
      {R"([{"frame": 1, "type": "down", "x": 1, "y": 2}, 7])", "entry 1: must be an object"},
      {R"([{"type": "down", "x": 1, "y": 2}])", "entry 0: missing field \"frame\""},
      {R"([{"frame": -1, "type": "down", "x": 1, "y": 2}])", "entry 0: field \"frame\" must be a whole number"},
      {R"([{"frame": 1.5, "type": "down", "x": 1, "y": 2}])", "entry 0: field \"frame\" must be a whole number"},
      {R"([{"frame": 0, "type": "down", "x": 1, "y": 2}, {"frame": 1, "type": "tap", "x": 1, "y": 2}])",
       "entry 1: field \"type\" must be \"down\", \"move\" or \"up\", got \"tap\""},
      {R"([{"frame": 1, "type": "up", "y": 2}])", "entry 0: missing field \"x\""},
      {R"([{"frame": 1, "type": "up", "x": 3, "y": "top"}])", "entry 0: field \"y\" must be a number"},
      {R"([{"frame": 1, "type": "up", "x": 3, "y": 4, "button": 1}])", "entry 0: unknown field \"button\""},
      {R"([{"frame": 1, "type": "up", "x": 1e39, "y": 4}])", "entry 0: field \"x\" is out of range"},
      // A recorded run: the seed and the list, nothing else.
      {R"({"seed": -3, "events": []})", "field \"seed\" must be a whole number"},
      {R"({"seed": 3})", "missing field \"events\""},
      {R"({"seed": 3, "events": {}})", "a list of events"},
      {R"({"seed": 3, "events": [{"frame": 1, "type": "up"}]})", "entry 0: missing field \"x\""},
  };
  for (const Case& c : cases) {
    std::string err;
    auto s = InputScript::FromJson(nlohmann::json::parse(c.json), "rec.json", &err);
    EXPECT_FALSE(s) << c.json;
    EXPECT_NE(err.find("rec.json: "), std::string::npos) << err;
    EXPECT_NE(err.find(c.expect), std::string::npos) << "got: " << err << "\nwanted: " << c.expect;
  }
}

// Both forms load, an object with "events" and a bare list. Only "seed" may be left out of the
// object, and seed() then tests false, so callers must check it before using the value.
TEST(InputScript, ARecordedRunCarriesItsSeedAndAPlainListNone) {
  std::string err;
  auto recorded = InputScript::FromJson(
      nlohmann::json::parse(R"({"seed": 42, "events": [{"frame": 3, "type": "down", "x": 1, "y": 2}]})"), "r", &err);
  ASSERT_TRUE(recorded) << err;
  EXPECT_EQ(recorded->seed(), 42u);
  ASSERT_EQ(recorded->events().size(), 1u);
  EXPECT_EQ(recorded->events()[0].frame, 3);
  auto unseeded = InputScript::FromJson(nlohmann::json::parse(R"({"events": []})"), "r", &err);
  ASSERT_TRUE(unseeded) << err;
  EXPECT_FALSE(unseeded->seed());
  auto plain = InputScript::FromJson(nlohmann::json::parse(R"([{"frame": 0, "type": "up", "x": 1, "y": 2}])"), "r", &err);
  ASSERT_TRUE(plain) << err;
  EXPECT_FALSE(plain->seed());
}

// A move is the pointer passing over, never a press.
TEST(InputScript, AMoveWithoutAPressPressesNothing) {
  // This test does not use the fixture, so it resets the shared Input itself, here and again at
  // the end.
  Input::Reset();
  std::string err;
  auto script = InputScript::FromJson(nlohmann::json::parse(R"([{"frame": 0, "type": "move", "x": 5, "y": 6}])"), "m", &err);
  ASSERT_TRUE(script) << err;
  Input::BeginFrame();
  script->Apply(0);
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  // Only x is compared: y is flipped against the screen height, which this test does not set.
  EXPECT_EQ(Input::mousePosition().x, 5);
  Input::Reset();
}

// Keys ride in the same list as the pointer, from the very first frame, and are kept in frame order.
TEST(InputScript, KeyEventsAreKeptApartInFrameOrderFromTheFirstFrame) {
  // The list is deliberately out of order, 5, 2, 0. keys() must come back as 0 then 5, and the
  // pointer event at frame 2 must appear in events() alone.
  std::string err;
  auto script = InputScript::FromJson(nlohmann::json::parse(R"([
      {"frame": 5, "type": "key", "key": "escape"},
      {"frame": 2, "type": "down", "x": 1, "y": 2},
      {"frame": 0, "type": "key", "key": "p"}])"),
                                      "keys", &err);
  ASSERT_TRUE(script) << err;
  ASSERT_EQ(script->keys().size(), 2u);
  EXPECT_EQ(script->keys()[0].frame, 0);
  EXPECT_EQ(script->keys()[0].key, "p");
  EXPECT_EQ(script->keys()[1].frame, 5);
  EXPECT_EQ(script->keys()[1].key, "escape");
  ASSERT_EQ(script->events().size(), 1u);
  EXPECT_EQ(script->events()[0].frame, 2);
}

TEST(InputScriptErrors, UnreadableFilesAreReportedWithTheirPath) {
  std::string err;
  EXPECT_FALSE(InputScript::Load(DEFLECT_TEST_DATA "/missing.json", &err));
  EXPECT_NE(err.find("missing.json: cannot open"), std::string::npos) << err;

  // The text written here stops right after "type":, like a file cut off while being saved.
  const std::string broken = ::testing::TempDir() + "broken_script.json";
  {
    std::FILE* f = std::fopen(broken.c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs("[{\"frame\": 1, \"type\": ", f);
    std::fclose(f);
  }
  EXPECT_FALSE(InputScript::Load(broken, &err));
  EXPECT_NE(err.find("broken_script.json: not valid JSON"), std::string::npos) << err;

  // Hostile files are refused with a message, never a crash: a number beyond any
  // double, and an entry nested far deeper than a recursive dump can print.
  struct Hostile {
    std::string text;
    const char* expect;
  };
  // 1e400 fails in the parser, unlike 1e39 above, which parses and is refused later. The NUL case
  // needs its explicit length of 17: built from the bare literal, the string would end at the NUL
  // and leave "[]", a valid empty list. The byte position in the message counts from zero, so the
  // NUL after the two brackets is byte 2.
  const Hostile hostile[] = {
      {R"([{"frame": 1, "type": "down", "x": 1e400, "y": 0}])", "not valid JSON"},
      {std::string(200000, '[') + std::string(200000, ']'), "entry 0: must be an object, got a list"},
      // Bytes after the list, and a NUL that would otherwise end the text early.
      {R"([{"frame": 1, "type": "down", "x": 1, "y": 0}] [])", "not valid JSON"},
      {std::string("[]\0[{\"frame\": 1}]", 17), "not valid JSON (a NUL byte at byte 2"},
  };
  for (const Hostile& h : hostile) {
    const std::string path = ::testing::TempDir() + "hostile_script.json";
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_TRUE(f);
    // fwrite with an explicit size is needed because fputs would stop at the NUL. Reusing one path
    // is fine, since opening with "w" empties the file left by the previous case.
    std::fwrite(h.text.data(), 1, h.text.size(), f);
    std::fclose(f);
    // Cleared so that the previous case's message cannot satisfy this one's check.
    err.clear();
    EXPECT_FALSE(InputScript::Load(path, &err));
    EXPECT_NE(err.find(h.expect), std::string::npos) << err;
  }
}

// ---------------------------------------------------------------- SDL events

namespace {

// x and y are fractions of the window, from 0 to 1, as SDL reports touches. The default touch id
// stands for a real device; passing SDL_MOUSE_TOUCHID instead marks the event as made up from the
// mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = touch;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// Unlike Finger, this takes pixels from the top left. `which` is the mouse's id; SDL_TOUCH_MOUSEID
// there marks a press made up from a touch.
SDL_Event MouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.which = which;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

}  // namespace

// Opening a fifo to read normally blocks until something opens it to write, so a loader that
// opened the path before looking at its kind would hang here instead of failing. The whole message
// is compared, path included.
TEST(InputScriptErrors, AFolderOrAFifoIsNotAScript) {
  const std::string dir = ::testing::TempDir() + "script_folder.json";
  std::filesystem::create_directories(dir);
  const std::string fifo = ::testing::TempDir() + "script_fifo.json";
  // mkfifo fails when the path already exists, so one left by an interrupted run is removed first.
  std::filesystem::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::pair<std::string, const char*> cases[] = {{dir, "is a folder"}, {fifo, "is a fifo"}};
  for (const auto& [path, kind] : cases) {
    std::string err;
    EXPECT_FALSE(InputScript::Load(path, &err));
    EXPECT_EQ(err, path + ": cannot open the input script: " + kind + ", not a file");
  }
  std::filesystem::remove_all(dir);
  std::filesystem::remove(fifo);
}

// Scaling comes first, then the flip: 0.25 * 1000 = 250 across, and 0.75 * 2000 = 1500 from the
// top, which is 2000 - 1500 = 500 from the bottom.
TEST_F(InputTest, TouchIsScaledFromNormalisedCoordinates) {
  Input::SetScreenSize(1000, 2000);
  SDL_Event down = Finger(SDL_FINGERDOWN, 7, 0.25f, 0.75f);
  Input::HandleSdlEvent(&down);
  ExpectEdges({true, false, true}, "finger down");
  EXPECT_EQ(Input::mousePosition(), engine::Vec3(250, 500, 0));

  // A second finger neither presses again nor moves the pointer, nor releases it.
  SDL_Event other = Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);
  SDL_Event otherMove = Finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f);
  SDL_Event otherUp = Finger(SDL_FINGERUP, 8, 0.1f, 0.1f);
  // Ends the first finger's down edge, so a down flag seen after this could only come from the
  // second finger.
  Input::BeginFrame();
  Input::HandleSdlEvent(&other);
  Input::HandleSdlEvent(&otherMove);
  Input::HandleSdlEvent(&otherUp);
  ExpectEdges({false, false, true}, "second finger");
  EXPECT_EQ(Input::mousePosition(), engine::Vec3(250, 500, 0));

  SDL_Event move = Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
  SDL_Event up = Finger(SDL_FINGERUP, 7, 0.5f, 0.5f);
  Input::HandleSdlEvent(&move);
  Input::HandleSdlEvent(&up);
  ExpectEdges({false, true, false}, "first finger lifts");
  EXPECT_EQ(Input::mousePosition(), engine::Vec3(500, 1000, 0));
}

TEST_F(InputTest, SyntheticEventsAreNotCountedTwice) {
  // SDL reports a touch also as a mouse press from SDL_TOUCH_MOUSEID; only the touch counts.
  SDL_Event touch = Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
  // The made-up events sit at (3, 3), far from the touch, so taking either one would show in the
  // position: (3, 1917) instead of (540, 960).
  SDL_Event fakeMouse = MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, 3, SDL_TOUCH_MOUSEID);
  SDL_Event fakeMouseUp = MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 3, 3, SDL_TOUCH_MOUSEID);
  Input::HandleSdlEvent(&touch);
  Input::HandleSdlEvent(&fakeMouse);
  Input::BeginFrame();
  // Sent in the frame after the press: if it counted, the up edge would appear and held would drop
  // while the finger is still down.
  Input::HandleSdlEvent(&fakeMouseUp);
  ExpectEdges({false, false, true}, "mouse made up from a touch");
  EXPECT_EQ(Input::mousePosition(), engine::Vec3(540, 960, 0));

  // And a touch that SDL makes up from the mouse is ignored in favour of the mouse itself.
  Input::Reset();
  SDL_Event fakeTouch = Finger(SDL_FINGERDOWN, 0, 0.1f, 0.1f, SDL_MOUSE_TOUCHID);
  Input::HandleSdlEvent(&fakeTouch);
  ExpectEdges({false, false, false}, "touch made up from the mouse");
}

// The right button goes first, while nothing is held, so any flag it set would show at once.
TEST_F(InputTest, MouseLeftButtonIsThePrimaryPointer) {
  SDL_Event right = MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 10);
  Input::HandleSdlEvent(&right);
  ExpectEdges({false, false, false}, "right button");

  SDL_Event down = MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 120);
  // Built by hand because motion data lives in another member of the SDL_Event union than the one
  // MouseButton fills.
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 130;
  motion.motion.y = 140;
  SDL_Event up = MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 130, 140);
  Input::HandleSdlEvent(&down);
  ExpectEdges({true, false, true}, "left down");
  EXPECT_EQ(Input::mousePosition(), engine::Vec3(100, 1800, 0));
  Input::BeginFrame();
  Input::HandleSdlEvent(&motion);
  EXPECT_EQ(Input::mousePosition(), engine::Vec3(130, 1780, 0));
  Input::HandleSdlEvent(&up);
  ExpectEdges({false, true, false}, "left up");
}
