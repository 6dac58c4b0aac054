/*
 * Feeds good and bad JSON to the animator controller and curve readers, and checks either the
 * structure that comes out or the wording of the error. Mistakes inside a document go through
 * FromJson under the made-up file name "test.json", one table row each, while missing files,
 * unparsable text and folders go through Load with real paths. A failed read gives an empty or
 * false result and leaves its message in the caller's string. Error checks mostly look for a part
 * of that message, so words around it may change, but the field paths and phrases in the tables
 * may not. Curves are also read directly, without a controller around them.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/CurveJson.h"

using engine::AnimatorController;

TEST(ControllerLoad, ReadsTheRunnerController) {
  std::string err;
  auto c = AnimatorController::Load(DEFLECT_TEST_DATA "/runner.json", &err);
  ASSERT_TRUE(c) << err;
  ASSERT_EQ(c->states.size(), 5u);
  // The default state is kept as an index into the state list, not as a name, as are the results
  // of FindState and FindParameter below.
  EXPECT_EQ(c->states[size_t(c->defaultState)].name, "Idle");
  EXPECT_EQ(c->states[size_t(c->FindState("Win"))].speed, 0.5f);
  const auto& drop = c->parameters[size_t(c->FindParameter("Drop"))];
  EXPECT_EQ(drop.type, engine::AnimatorParameter::Type::Bool);
  // Events are kept in time order whatever the file order.
  const auto& events = c->states[size_t(c->FindState("Throw"))].clip->events;
  // Stops the test here on a wrong count, since the next lines index both entries.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].function, "Charge");
  EXPECT_EQ(events[1].function, "Drop");
  const auto& any = c->transitions[0];
  // A transition from any state has this marker in place of a state index, so code that looks up
  // the source state must test for it first.
  EXPECT_EQ(any.from, engine::AnimatorTransition::kAnyState);
  EXPECT_EQ(any.to, c->FindState("Win"));
}

// Each row holds one mistake, so that no other error can be reported in its place. Field paths
// count from 0: with two states named "A", the second one is blamed, as states[1].name.
TEST(ControllerLoad, MistakesNameTheFileAndTheField) {
  struct Case {
    const char* json;
    // A part of the message, not all of it. Some rows leave out the front of the path:
    // "conditions[0].mode" is found inside "transitions[0].conditions[0].mode".
    const char* expect;
  };
  const Case cases[] = {
      {R"([1, 2])", "test.json: an animator controller is an object"},
      {R"({"states": []})", "test.json: states: must be a list of at least one state"},
      {R"({"states": [{"name": "A", "clip": "Run"}]})", "states[0].clip: no clip named \"Run\""},
      {R"({"states": [{"name": "A"}, {"name": "A"}]})", "states[1].name: \"A\" is declared twice"},
      {R"({"states": [{"name": "A"}], "layers": 2})", "test.json: unknown field \"layers\""},
      {R"({"parameters": [{"name": "Run", "type": "float"}], "states": [{"name": "A"}]})",
       "parameters[0].type: must be \"int\" or \"bool\""},
      {R"({"parameters": [{"name": "Run", "type": "int", "default": true}], "states": [{"name": "A"}]})",
       "parameters[0].default: must be a whole number"},
      {R"({"states": [{"name": "A"}], "defaultState": "Z"})", "defaultState: no state named \"Z\""},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "Q", "exitTime": 1}]})",
       "transitions[0].to: no state named \"Q\""},
      {R"({"states": [{"name": "A"}, {"name": "B"}], "transitions": [{"from": "A", "to": "B"}]})",
       "transitions[0]: a transition needs conditions or an exit time"},
      {R"({"states": [{"name": "A"}, {"name": "B"}],
           "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Run", "mode": "equals", "value": 1}]}]})",
       "transitions[0].conditions[0].parameter: no parameter named \"Run\""},
      {R"({"parameters": [{"name": "Run", "type": "int"}], "states": [{"name": "A"}, {"name": "B"}],
           "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Run", "mode": "true"}]}]})",
       "conditions[0].mode: \"true\" does not apply to the int parameter \"Run\""},
      {R"({"parameters": [{"name": "Run", "type": "int"}], "states": [{"name": "A"}, {"name": "B"}],
           "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Run", "mode": "greater"}]}]})",
       "conditions[0].value: missing or not a whole number"},
      {R"({"clips": {"T": {"length": 1, "events": [{"time": 1.5, "function": "Drop"}]}}, "states": [{"name": "A"}]})",
       "clips.T.events[0].time: must lie within the clip"},
      {R"({"clips": {"T": {"length": 1, "events": [{"time": 0.5, "function": "Drop", "int": 1, "bool": true}]}},
           "states": [{"name": "A"}]})",
       "clips.T.events[0]: an event passes at most one argument"},
      {R"({"clips": {"T": {"tracks": [{"path": "Arm", "property": "scale", "x": [[0, 1]]}]}}, "states": [{"name": "A"}]})",
       "clips.T.tracks[0].property: must be \"position\" or \"rotation\""},
      {R"({"clips": {"T": {"tracks": [{"path": "Arm", "property": "rotation", "y": [[0, 1], [0, 2]]}]}},
           "states": [{"name": "A"}]})",
       "clips.T.tracks[0].y[1]: key times must increase"},
      {R"({"clips": {"T": {"tracks": [{"path": "Arm", "property": "rotation", "y": [[0, 1, 2]]}]}},
           "states": [{"name": "A"}]})",
       "clips.T.tracks[0].y[0]: a key is [time, value] or [time, value, inTangent, outTangent]"},
      {R"({"clips": {"T": {"length": -1}}, "states": [{"name": "A"}]})", "clips.T.length: must be a number >= 0"},
  };
  for (const Case& c : cases) {
    std::string err;
    // The parse call throws on malformed text, so rows must be well-formed JSON; syntax errors are
    // tested through Load further down.
    auto ctrl = AnimatorController::FromJson(nlohmann::json::parse(c.json), "test.json", &err);
    EXPECT_FALSE(ctrl) << c.json;
    // Checked apart from the expected text because many rows don't include the file name.
    EXPECT_NE(err.find("test.json: "), std::string::npos) << err;
    EXPECT_NE(err.find(c.expect), std::string::npos) << "got: " << err << "\nwanted: " << c.expect;
  }
}

TEST(ControllerLoad, UnreadableFilesAreReportedWithTheirPath) {
  std::string err;
  EXPECT_FALSE(AnimatorController::Load(DEFLECT_TEST_DATA "/none.json", &err));
  EXPECT_NE(err.find("none.json: cannot open"), std::string::npos) << err;

  // A number beyond any double and nesting deeper than the readers can walk are
  // bad files like any other, not a crash.
  const std::string hostile[] = {
      R"({"states": [{"name": "Idle", "speed": 1e400}]})",
      R"({"clips": {"Run": {"tracks": [{"property": )" + std::string(100000, '[') + std::string(100000, ']') + "}]}}}",
  };
  // Both texts follow the JSON grammar, even the one with 100000 nested brackets, yet each has to
  // be refused with the same "not valid JSON" message.
  for (const std::string& text : hostile) {
    const std::string path = ::testing::TempDir() + "hostile_controller.json";
    // Both rounds share one path; mode "w" empties the file, so nothing of the first text is left
    // behind the second.
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs(text.c_str(), f);
    // Closing flushes the text to disk, which has to happen before Load opens the same path.
    std::fclose(f);
    // Without this, the message from the round before could satisfy the check below.
    err.clear();
    EXPECT_FALSE(AnimatorController::Load(path, &err));
    EXPECT_NE(err.find("hostile_controller.json: not valid JSON"), std::string::npos) << err;
  }
}

TEST(ControllerLoad, NumbersAreCheckedInTheTypeTheyAreKeptIn) {
  // Each is a fine double, but as the float or int it is kept in it would be
  // infinity or a wrapped number: a stalled clock, a wrong threshold.
  struct Case {
    // Owns its text, unlike the table above, because many rows are joined at run time and a plain
    // pointer to such a temporary would dangle.
    std::string json;
    const char* expect;
  };
  // Two states, so that rows with a transition have both ends and fail only on their number. This
  // piece and the next are bare fields, and each row adds the braces and commas.
  const std::string states = R"("states": [{"name": "A"}, {"name": "B"}])";
  const std::string ticks = R"("parameters": [{"name": "N", "type": "int"}])";
  // The largest float is about 3.4e38, so 1e39 would become infinity. 4294967297 is 2^32 + 1 and
  // would wrap to 1 in a 32-bit int; 2147483648 and -2147483649 each lie one step outside the int
  // range.
  const Case cases[] = {
      {R"({"states": [{"name": "A", "speed": 1e39}]})", "states[0].speed: must be a number within float range"},
      {R"({"states": [{"name": "A", "speed": -1e39}]})", "states[0].speed: must be a number within float range"},
      {R"({"clips": {"T": {"length": 1e39}}, "states": [{"name": "A"}]})", "clips.T.length: must be a number >= 0"},
      {R"({"clips": {"T": {"length": 1, "events": [{"time": 0, "function": "F", "float": 1e39}]}}, )" + states + "}",
       "clips.T.events[0].float: must be a number within float range"},
      {R"({"clips": {"T": {"length": 1, "events": [{"time": 0, "function": "F", "int": 4294967297}]}}, )" + states + "}",
       "clips.T.events[0].int: must be a whole number within int range"},
      {R"({"clips": {"T": {"tracks": [{"property": "rotation", "y": [[0, 1e39]]}]}}, )" + states + "}",
       "clips.T.tracks[0].y[0][1]: must be a number within float range"},
      {R"({"clips": {"T": {"tracks": [{"property": "rotation", "y": [{"time": 0, "value": 1e39}]}]}}, )" + states + "}",
       "clips.T.tracks[0].y[0].value: must be a number within float range"},
      {"{" + states + R"(, "transitions": [{"from": "A", "to": "B", "exitTime": 1e39}]})",
       "transitions[0].exitTime: must be a number >= 0 within float range"},
      {R"({"parameters": [{"name": "N", "type": "int", "default": 2147483648}], )" + states + "}",
       "parameters[0].default: must be a whole number within int range"},
      {"{" + ticks + ", " + states +
           R"(, "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "N", "mode": "less", "value": -2147483649}]}]})",
       "conditions[0].value: missing or not a whole number within int range"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_FALSE(AnimatorController::FromJson(nlohmann::json::parse(c.json), "test.json", &err)) << c.json;
    EXPECT_NE(err.find(c.expect), std::string::npos) << "got: " << err << "\nwanted: " << c.expect;
  }
  // The edges themselves still load.
  std::string err;
  // -2147483648 is the lowest int itself, and -3.4e38 lies just inside the lowest float, about
  // -3.403e38, so a range check that is one step too strict fails here.
  EXPECT_TRUE(AnimatorController::FromJson(
      nlohmann::json::parse(R"({"parameters": [{"name": "N", "type": "int", "default": -2147483648}],
                                 "states": [{"name": "A", "speed": -3.4e38}]})"),
      "test.json", &err))
      << err;
}

TEST(ControllerLoad, AFolderIsNotAController) {
  // The folder carries a .json ending, so its name alone doesn't give it away.
  const std::string dir = ::testing::TempDir() + "controller_folder.json";
  std::filesystem::create_directories(dir);
  std::string err;
  // On Linux, opening a folder for reading can succeed and fail only at the first read, so a plain
  // check that the file opened would not catch this.
  EXPECT_FALSE(AnimatorController::Load(dir, &err));
  // Compares the whole message, so any change to its wording has to be made here too.
  EXPECT_EQ(err, dir + ": cannot open the animator controller: is a folder, not a file");
  std::filesystem::remove_all(dir);
}

// Three spellings of one curve: a bare list of arrays, the same list under "keys", and a list of
// objects with named fields. Each has to give a key of value 0 at time 0 and one of value 2 at
// time 1 with an incoming tangent of 2. The last form leaves out the outgoing tangent, which is
// therefore optional.
TEST(CurveJson, ReadsEveryKeyForm) {
  const char* forms[] = {
      R"([[0, 0], [1, 2, 2, 0]])",
      R"({"keys": [[0, 0], [1, 2, 2, 0]]})",
      R"([{"time": 0, "value": 0}, {"time": 1, "value": 2, "inTangent": 2}])",
  };
  for (const char* f : forms) {
    engine::AnimationCurve c;
    std::string err;
    ASSERT_TRUE(engine::CurveFromJson(nlohmann::json::parse(f), "c", c, &err)) << f << ": " << err;
    ASSERT_EQ(c.keys.size(), 2u) << f;
    EXPECT_EQ(c.keys[1].value, 2.0f) << f;
    EXPECT_EQ(c.keys[1].inTangent, 2.0f) << f;
    // Time 1 is the last key's own time, so the result is that key's value whatever the tangents
    // are.
    EXPECT_EQ(c.Evaluate(1.0f), 2.0f) << f;
  }
  engine::AnimationCurve c;
  std::string err;
  // The misspelt field is deliberate: it has to be refused by name, not passed over with the value
  // left at a default. The label passed in goes in front of the key's index, which turns
  // "cfg.json: curve" into "cfg.json: curve[0]" in the message.
  EXPECT_FALSE(engine::CurveFromJson(nlohmann::json::parse(R"([{"time": 0, "vlaue": 1}])"), "cfg.json: curve", c, &err));
  EXPECT_NE(err.find("cfg.json: curve[0]: unknown field \"vlaue\""), std::string::npos) << err;
}
