// What level authors meet: colours that must give their alpha, each mistake
// reported once where it is written, names suggested for slips, the listing
// of types, and templates that can only be checked inside their scene.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "TestTypes.h"
#include "engine/assets/BuildList.h"
#include "engine/assets/NameSuggestion.h"
#include "engine/assets/SceneLoader.h"
#include "engine/assets/TypeListing.h"
#include "engine/core/Layers.h"

using namespace engine;
using namespace assets_test;

namespace {

// Collects what a field load reports, without a scene around it.
class Collect final : public LoadContext {
 public:
  // Each entry is the path of the open field, then ": " and the message. The path is built when
  // the error arrives, so it depends on the pushes and pops around the load being balanced.
  std::vector<std::string> errors;
  std::vector<std::string> fields;
  void Error(const std::string& m) override {
    std::string where;
    // Names are joined by dots, but a list index is pushed as a piece of its own that starts with
    // '[' and is attached directly: "fades" and "[1]" give "fades[1]", not "fades.[1]".
    for (const auto& f : fields) where += (where.empty() || f[0] == '[' ? "" : ".") + f;
    errors.push_back(where + ": " + m);
  }
  void PushField(const std::string& n) override { fields.push_back(n); }
  void PopField() override { fields.pop_back(); }
  // From here on the stubs drop references and refuse assets and files, so this context only suits
  // JSON whose fields stand for themselves, such as numbers and colours.
  void DeferReference(const std::string&, std::function<bool(GameObject&, std::string&)>) override {}
  void AfterReferences(std::function<void(LoadContext&)>) override {}
  std::shared_ptr<const void> LoadAsset(std::type_index, const std::string&) override { return nullptr; }
  bool ReadJson(const std::string&, Json&) override { return false; }
  bool AssetPath(const std::string&, std::string&) override { return false; }
};

// The helpers run a check over a whole folder and search its printed report; tests that need the
// separate errors of one file call SceneLoader directly.
class AuthoringTest : public FixtureLayersTest {
 protected:

  // Returns the printed report and passes the exit code out through `code`. Callers start it at
  // -1, which is neither of the results they expect.
  static std::string Check(const std::string& folder, int& code) {
    std::ostringstream out;
    code = CheckScenes(Fixtures() + "/" + folder, out);
    return out.str();
  }
  // The search goes on one character after the last match, so overlapping matches count too: "aa"
  // is found twice in "aaa". The parts counted here cannot overlap themselves.
  static size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
};

TEST_F(AuthoringTest, ColoursWhoseAlphaIsDrawnNeedFourChannelsOthersMayGiveThree) {
  struct Case {
    const char* json;  // fields of a TestPanel
    const char* error;  // "" when it loads
    // What the fields hold after a load that succeeds. For a refused one only flash is compared,
    // and with `none`.
    Color flash, shade;
  };
  const Color none(0, 0, 0, 0);
  // Hex pairs are divided by 255: 80 is 128 / 255, about 0.5, and 33, 66, 99 are 51, 102, 153,
  // which give 0.2, 0.4, 0.6. Five channels get the message about the shape, not the one about
  // alpha, and in a list only the short element is blamed, by its index.
  const Case cases[] = {
      {R"({"flash": [1, 0, 0, 0.5]})", "", {1, 0, 0, 0.5f}, none},
      {R"({"flash": "#FF000080"})", "", {1, 0, 0, 128 / 255.0f}, none},
      {R"({"flash": [0.19, 0.5, 1]})", "flash: this colour's alpha is drawn, so it needs all four channels", none, none},
      {R"({"flash": "#FF0000"})", "flash: this colour's alpha is drawn", none, none},
      {R"({"flash": [1, 0, 0, 0.5, 1]})", "flash: expected a colour [r, g, b] or [r, g, b, a]", none, none},
      {R"({"fades": [[1, 1, 1, 1], [1, 1, 1]]})", "fades[1]: this colour's alpha is drawn", none, none},
      // Where alpha means nothing, three channels stay the short form of alpha 1.
      {R"({"shade": [0.2, 0.4, 0.6]})", "", none, {0.2f, 0.4f, 0.6f, 1}},
      {R"({"shade": "#336699"})", "", none, {0.2f, 0.4f, 0.6f, 1}},
  };
  const TypeInfo* type = TypeRegistry::Find("TestPanel");
  ASSERT_TRUE(type);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    TestPanel panel;
    // Both fields default to opaque white, so they are cleared first: a zero left afterwards shows
    // that the load did not write the field, and an alpha of 1 in shade must have come from the
    // load.
    panel.flash = panel.shade = none;
    Collect ctx;
    LoadFields(*type, &panel, Json::parse(c.json), ctx);
    if (*c.error) {
      // An ASSERT, because the next line reads errors[0]; exactly one, so that a refused colour is
      // not reported a second time under another message.
      ASSERT_EQ(ctx.errors.size(), 1u);
      EXPECT_NE(ctx.errors[0].find(c.error), std::string::npos) << ctx.errors[0];
      EXPECT_EQ(panel.flash, none) << "a refused colour leaves the field as it was";
    } else {
      // The streamed errors[0] is evaluated only when the expectation fails, which is when the
      // list has an element to show.
      EXPECT_TRUE(ctx.errors.empty()) << ctx.errors[0];
      EXPECT_EQ(panel.flash, c.flash);
      EXPECT_EQ(panel.shade, c.shade);
    }
    // Checked after refused colours as well: a flag left set by flash would make the next colour
    // field, such as shade, demand an alpha it does not need.
    EXPECT_FALSE(ctx.colorNeedsAlpha) << "the flag belongs to the field being loaded only";
  }
}

TEST_F(AuthoringTest, NeedsAlphaIsOnlyForColourFields) {
  // The mistake is one of registration, not of a scene, so it is thrown while the chain runs and
  // not collected as a load error.
  EXPECT_THROW(TypeRegistry::Register<MassBody>("MassBody").Field("mass", &MassBody::mass).NeedsAlpha(),
               std::logic_error);
  // The chain above began to register MassBody before it threw. The registry is shared by the
  // tests of this process, so the test types are registered again for those that follow.
  RegisterTestTypes();
}

TEST_F(AuthoringTest, AFolderCheckReportsEachMistakeOnceInTheFileWhereItIsWritten) {
  // once/Gun.json has a wrong speed and is used three times by two scenes; SceneB
  // overrides the gun lamp's flash with a colour short of its alpha.
  int code = -1;
  const std::string out = Check("once", code);
  EXPECT_EQ(code, 1);
  // One for the gun's speed, however many instances repeat it, and one for SceneB's override.
  EXPECT_EQ(Count(out, "error: "), 2u) << out;
  EXPECT_EQ(Count(out, "field 'TestMover.speed'"), 1u) << out;
  EXPECT_NE(out.find("error: once/Gun.json: /Gun1: field 'TestMover.speed': expected a number"), std::string::npos)
      << out;
  // The override is the scene's mistake, at the object it reaches.
  EXPECT_NE(out.find("error: once/SceneB.json: /Gun/Lamp: field 'TestPanel.flash': this colour's alpha is drawn"),
            std::string::npos)
      << out;
  // The lamp's flash is wrong only through the override, so the template file must not be named
  // for it.
  EXPECT_EQ(out.find("once/Gun.json: /Gun/Lamp"), std::string::npos) << out;
  EXPECT_NE(out.find("2 mistake(s)"), std::string::npos) << out;

  // A scene load on its own still lists every mistake that keeps it from starting.
  SceneLoadResult a = SceneLoader(Fixtures()).Load("once/SceneA.json");
  EXPECT_FALSE(a.scene);
  // SceneA holds two of the three guns, and loading it gives one error per instance, where the
  // folder check folds them into one.
  ASSERT_EQ(a.errors.size(), 2u);
  EXPECT_NE(a.errors[1].find("/Gun2: field 'TestMover.speed'"), std::string::npos) << a.errors[1];
  EXPECT_NE(a.errors[1].find("(used by once/SceneA.json)"), std::string::npos) << a.errors[1];
  // `mistakes` gives the place apart from the text: the file, and a path inside that file. Gun1
  // and Gun2 differ in the message, but the place is the template's.
  ASSERT_EQ(a.mistakes.size(), 2u);
  EXPECT_EQ(a.mistakes[1].file, "once/Gun.json");
  EXPECT_EQ(a.mistakes[1].path, "") << "the template's root, whatever the instance calls it";
}

TEST_F(AuthoringTest, ATemplateThatNeedsItsSceneIsCheckedInsideTheSceneThatUsesIt) {
  // Alone, the template's "/Player" names nothing: that is why it must not be checked alone.
  const std::vector<std::string> alone = SceneLoader(Fixtures()).CheckTemplate("bound/Hud.json");
  // This one error is the proof that the fixture really depends on its scene; without it the clean
  // folder check below would show nothing.
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_NE(alone[0].find("has no root object named 'Player'"), std::string::npos) << alone[0];
  int code = -1;
  std::string out = Check("bound", code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("2 file(s) checked, 0 mistake(s)"), std::string::npos) << out;
  // once/Gun.json refers to /Player of its scenes too, and only its wrong speed is reported (above).
  out = Check("once", code);
  EXPECT_EQ(out.find("Player"), std::string::npos) << out;
}

TEST_F(AuthoringTest, ATemplateIsCheckedInTheFirstSceneOfTheBuildThatUsesIt) {
  // order/build.json lists Z before A; the folder walk finds A first.
  int code = -1;
  const std::string out = Check("order", code);
  EXPECT_EQ(code, 1);
  // The file is reported once, and the "(used by ...)" part shows which scene it was checked in.
  // The value 1.5 is refused for a whole number, not cut to 1.
  EXPECT_EQ(Count(out, "error: "), 1u) << out;
  EXPECT_NE(out.find("error: templates/Bad.json: /Bad: field 'TestMover.count': expected a whole number, got the "
                     "number 1.5 (used by scenes/Z.json)"),
            std::string::npos)
      << out;
}

TEST_F(AuthoringTest, APostLoadCheckBlamesTheOverrideThatUnsetTheField) {
  SceneLoadResult r = SceneLoader(Fixtures()).Load("scenes/broken/OverrideUnsetsRequired.json");
  ASSERT_EQ(r.errors.size(), 1u);
  // Compared whole: the scene is named and not a template, and the field part stops at the
  // component, with 'mover' named only by the message.
  EXPECT_EQ(r.errors[0], "scenes/broken/OverrideUnsetsRequired.json: /Hud: field 'TestPanel': 'mover' must be set");
}

TEST_F(AuthoringTest, SlipsInKeysNameTheNearestAndTheShortListOfKnownOnes) {
  SceneLoadResult r = SceneLoader(Fixtures()).Load("scenes/broken/UnknownKey.json");
  ASSERT_EQ(r.errors.size(), 1u);
  // The expected text stops inside the list of known keys, so keys listed after 'layer' can change
  // without breaking this test.
  EXPECT_NE(r.errors[0].find("unknown key 'positon' of an object; did you mean 'position'? (known: name, tag, layer"),
            std::string::npos)
      << r.errors[0];
}

TEST_F(AuthoringTest, AReferenceThatMissesByASlipNamesTheNearestObject) {
  SceneLoadResult r = SceneLoader(Fixtures()).Load("scenes/broken/NearReference.json");
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0].find("/Root has no child named 'Shild'; did you mean 'Shield'?"), std::string::npos)
      << r.errors[0];
}

TEST_F(AuthoringTest, NearestNameSuggestsOnlySlips) {
  const std::vector<std::string> names = {"MeshRenderer", "MeshFilter", "Rigidbody", "Text"};
  // Two letters are missing here, and that is still close enough for a name of this length.
  EXPECT_EQ(NearestName("MeshRender", names), "MeshRenderer");
  EXPECT_EQ(NearestName("meshrenderer", names), "MeshRenderer") << "case is a slip, not a different name";
  EXPECT_EQ(NearestName("RigidBody2", names), "Rigidbody");
  EXPECT_EQ(NearestName("Txt", names), "Text");
  EXPECT_EQ(NearestName("Tixt", names), "Text") << "one letter typed for another is one slip";
  EXPECT_EQ(NearestName("Camera", names), "") << "nothing close: no guess";
  // "Text" contains the letter, case aside, but three missing letters are too many for a name of
  // one.
  EXPECT_EQ(NearestName("X", names), "");
  // With no near name the known ones are listed instead. The text starts with a space because it
  // is appended to a message. Four names are listed and thirteen are not; the test leaves open
  // where between them the limit lies.
  EXPECT_EQ(SuggestName("Camera", names), " (known: MeshRenderer, MeshFilter, Rigidbody, Text)");
  EXPECT_EQ(SuggestName("Camera", std::vector<std::string>(13, "Name")), "") << "a long list is left to --list-types";
}

TEST_F(AuthoringTest, TheListingIsReadFromTheRegistry) {
  std::ostringstream out;
  ASSERT_TRUE(ListTypes(out, "TestPanel"));
  const std::string text = out.str();
  // rfind from position 0 can match only at the start, so this asks whether the text begins with
  // the heading.
  EXPECT_EQ(text.rfind("TestPanel: component\n", 0), 0u) << text;
  // Each expected line runs to its newline, so an extra note at its end, such as a stray
  // "required", fails the test too.
  for (const char* line : {
           "  flash: colour [r, g, b, a] or \"#RRGGBBAA\"; 4 channels (its alpha is drawn); default [1, 1, 1, 1]\n",
           "  fades: list of colour [r, g, b, a] or \"#RRGGBBAA\"; 4 channels (its alpha is drawn); default []\n",
           "  shade: colour [r, g, b(, a)] or \"#RRGGBB(AA)\"; 3 or 4 channels (alpha 1 when left out); default [1, 1, 1, 1]\n",
           "  mover: reference to TestMover; default none; required; names an object path to an object with TestMover\n",
           "  operations: Show()\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

  std::ostringstream mover;
  ASSERT_TRUE(ListTypes(mover, "TestMover"));
  for (const char* part : {"  speed: number; default 0\n", "  mode: integer (enum); default 0\n",
                           "  color: TestColor asset; default none; names a TestColor file\n",
                           "  calls: list of TestCall; default []\n",
                           "  operations: Ping() SetCount(int) SetSpeed(float) SetFlag(bool) SetLabel(string)\n"})
    EXPECT_NE(mover.str().find(part), std::string::npos) << part << "\n" << mover.str();
  EXPECT_EQ(mover.str().find("required"), std::string::npos) << "TestMover checks nothing after loading";

  std::ostringstream all;
  ASSERT_TRUE(ListTypes(all));
  // The newline in front lets the first type be matched like the others, at the start of a line.
  // Without that anchor "Body: " would also be found inside "MassBody: ".
  const std::string every = "\n" + all.str();
  for (const TypeInfo* t : TypeRegistry::All())
    EXPECT_NE(every.find("\n" + t->name + ": "), std::string::npos) << t->name;
  std::ostringstream none;
  // An unknown name returns false and writes nothing, which leaves the message to the caller.
  EXPECT_FALSE(ListTypes(none, "TestPanl"));
  EXPECT_EQ(none.str(), "");
}

// A part whose fields carry their rules where they are registered.
class RuledPart : public ComponentT<RuledPart> {
 public:
  std::vector<std::shared_ptr<const TestColor>> tones;
  std::shared_ptr<const TestColor> main;
  // The defaults of the three numbers keep every rule registered below: hits sits exactly on its
  // limit of 1, and reach 5 is not shorter than pace 1. The two asset fields start unset and break
  // theirs, so the test fills them.
  int hits = 1;
  float pace = 1;
  float reach = 5;
};

// Runs the checks after loading at once, and keeps which field each message is about.
class Checked final : public LoadContext {
 public:
  std::vector<std::string> said;  // "field: message", or ": message" when no field is named
  void Error(const std::string& m) override { said.push_back(": " + m); }
  // The field comes as a finished path, such as "tones[1]", so this context can ignore the pushes
  // and pops.
  void FieldError(const std::string& field, const std::string& m) override { said.push_back(field + ": " + m); }
  void PushField(const std::string&) override {}
  void PopField() override {}
  void DeferReference(const std::string&, std::function<bool(GameObject&, std::string&)>) override {}
  void AfterReferences(std::function<void(LoadContext&)> fn) override { fn(*this); }
  std::shared_ptr<const void> LoadAsset(std::type_index, const std::string&) override { return nullptr; }
  bool ReadJson(const std::string&, Json&) override { return false; }
  bool AssetPath(const std::string&, std::string&) override { return false; }
};

TEST_F(AuthoringTest, AFieldsRulesAreWrittenWithItAndTheListingReadsRequiredFromThem) {
  // Each rule belongs to the Field call before it, so moving a line moves its rule to another
  // field. The messages come in the order of the fields, and OnLoaded runs after them even when
  // rules have failed.
  TypeRegistry::Register<RuledPart>("RuledPart")
      .Field("tones", &RuledPart::tones)
      .Required("needs two tones", 2)
      .EachSet("must name a TestColor")
      .Field("main", &RuledPart::main)
      .Required()
      .Field("hits", &RuledPart::hits)
      .AtLeast(1, "it counts hits")
      .Field("pace", &RuledPart::pace)
      .Above(0, "it is the pace")
      .Field("reach", &RuledPart::reach)
      .Check([](const RuledPart& p, float reach, const FieldReport& r) {
        // A check receives the whole part beside its own value, which is how one field can be
        // measured against another.
        if (reach < p.pace) r.Error("is shorter than 'pace'");
      })
      .OnLoaded([](RuledPart&, LoadContext& ctx) { ctx.Error("loaded"); });
  const TypeInfo& type = *TypeRegistry::Find("RuledPart");
  auto tone = std::make_shared<const TestColor>();
  struct Case {
    const char* name;
    std::function<void(RuledPart&)> twist;
    std::vector<std::string> said;
  };
  // An empty list breaks only the count, as there is no element to find unset; a list of two with
  // one null keeps the count and breaks only EachSet. AtLeast(1) accepts 1 and refuses 0, while
  // Above(0) refuses 0 itself. A reach of -1 is below the pace of 0, so the third rule fails as
  // well.
  const Case cases[] = {
      {"AllGood", [](RuledPart&) {}, {": loaded"}},
      {"NothingSet",
       [](RuledPart& p) { p.tones.clear(), p.main = nullptr; },
       {"tones: 'tones' needs two tones", "main: 'main' must be set", ": loaded"}},
      {"OneToneUnsetOfTwo",
       [](RuledPart& p) { p.tones[1] = nullptr; },
       {"tones[1]: 'tones[1]' must name a TestColor", ": loaded"}},
      {"NumbersAtTheirLimits",
       [](RuledPart& p) { p.hits = 0, p.pace = 0, p.reach = -1; },
       {"hits: 'hits' is 0, but must be 1 or more: it counts hits", "pace: 'pace' is 0, but must be above 0: it is the pace",
        "reach: 'reach' is shorter than 'pace'", ": loaded"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RuledPart part;
    part.tones = {tone, tone};
    part.main = tone;
    c.twist(part);
    Checked ctx;
    // Checked runs the scheduled function immediately, so `said` is complete on return. The
    // address of `part` is handed over, so with a context that waits the part would have to
    // outlive the wait.
    ScheduleOnLoaded(type, &part, ctx);
    EXPECT_EQ(ctx.said, c.said);
  }

  std::ostringstream out;
  ASSERT_TRUE(ListTypes(out, "RuledPart"));
  const std::string text = out.str();
  // Only Required shows in the listing: the lines of hits and reach end after the default,
  // although both fields carry a rule.
  for (const char* line : {"  tones: list of TestColor asset; default []; required; names a TestColor file\n",
                           "  main: TestColor asset; default none; required; names a TestColor file\n",
                           "  hits: integer; default 1\n", "  reach: number; default 5\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

// A base that scenes cannot add, and a type built on it.
class GlowBase : public Component {
 public:
  float strength = 0.5f;
};
// Goes through ComponentT with GlowBase as its base, while GlowBase derives from Component
// directly; the listing calls only the latter abstract.
class Glow : public ComponentT<Glow, GlowBase> {};

TEST_F(AuthoringTest, TheListingShowsTheDefaultsOfBaseFieldsOnTheTypesBuiltOnThem) {
  TypeRegistry::Register<GlowBase>("GlowBase").Field("strength", &GlowBase::strength);
  TypeRegistry::Register<Glow>("Glow").Base<GlowBase>();
  std::ostringstream base, glow;
  ASSERT_TRUE(ListTypes(base, "GlowBase"));
  ASSERT_TRUE(ListTypes(glow, "Glow"));
  // No default is shown for the abstract type. The same field has its 0.5 in the listing of Glow,
  // the type that can be added to a scene.
  EXPECT_EQ(base.str(), "GlowBase: abstract component (name one of the types built on it)\n  strength: number\n");
  EXPECT_EQ(glow.str(), "Glow: component\n  strength: number; default 0.5\n");
}

// The listing through the program, for one of the game's own types.
TEST_F(AuthoringTest, TheProgramListsAGameTypeAndRefusesAnUnknownOne) {
  // Runs the program through the shell and returns its exit code, or -1 when it could not be
  // started or did not exit normally. The binary's path is quoted, the arguments are not, so the
  // shell splits them; stderr is merged into `out` because refusals are looked for there too.
  auto run = [](const std::string& args, std::string& out) {
    out.clear();
    FILE* p = popen((std::string("'") + DEFLECT_BINARY + "' " + args + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    // Reads until the pipe closes before pclose is called; closing early could cut off a program
    // that is still writing.
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    // pclose returns a wait status, not the exit code, so it has to be decoded.
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string out;
  EXPECT_EQ(run("--list-types Turel", out), 0) << out;
  EXPECT_EQ(out.rfind("Turel: component\n", 0), 0u) << out;
  EXPECT_NE(out.find("  _color: BulletColor asset; default none; required; names a BulletColor file\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("  _distToPlayer: number; default 5\n"), std::string::npos) << out;
  // A wrong name exits with 2, and the suggestion comes from the game's own registered types.
  EXPECT_EQ(run("--list-types Turl", out), 2);
  EXPECT_NE(out.find("no type is named 'Turl'; did you mean 'Turel'?"), std::string::npos) << out;
  EXPECT_EQ(run("--list-types", out), 0);
  // The leading newline ties the match to the start of a line, so a longer type name that ends in
  // "Image" does not count.
  EXPECT_NE(out.find("\nImage: component\n  color: colour [r, g, b, a]"), std::string::npos) << out;
}

}  // namespace
