// Scene files: nested objects, template instances and their overrides,
// references by path, shared assets, and the mistakes a load must report.
#include <gtest/gtest.h>

#include <string>

#include "TestTypes.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/Layers.h"

using namespace engine;
using namespace assets_test;

namespace {

// Loads scene files through SceneLoader and compares the result with what the fixtures say. A load
// gives back a scene and a list of errors: good fixtures must yield a scene and no errors, broken
// ones a null scene and messages that say where the mistake is. The tests on good files go through
// LoadGood and then look objects up by path, mostly in Nested.json, whose values the expectations
// repeat, so the two must be changed together. SceneMistakeTest runs one test for each row of a
// table of broken files, and the last tests cover several mistakes in one file and templates that
// contain themselves.
class SceneLoaderTest : public FixtureLayersTest {
 protected:

  // Loads a fixture scene that must load without mistakes.
  std::unique_ptr<Scene> LoadGood(const std::string& file) {
    // The errors are joined before the check, so a failing fixture shows all its messages in one
    // run.
    SceneLoadResult r = SceneLoader(Fixtures()).Load(file);
    std::string all;
    for (auto& e : r.errors) all += e + "\n";
    EXPECT_TRUE(r.errors.empty()) << all;
    // ASSERT macros return without a value and so can't be used in a method that returns
    // something. The scene may therefore come back null, and callers test it with ASSERT_TRUE
    // before they use it.
    EXPECT_NE(r.scene, nullptr);
    // The move has to be written out: scene is a member of r and not a local variable itself, and
    // a unique_ptr can't be copied.
    return std::move(r.scene);
  }

  static GameObject* At(Scene& s, const std::string& path) {
    GameObject* g = s.FindByPath(path);
    // A wrong path fails the test and is printed, but the method still returns null. Where a test
    // goes on to use the object, an ASSERT_TRUE on the result ends it cleanly.
    EXPECT_NE(g, nullptr) << path;
    return g;
  }
};

// The tolerance is absolute and holds for each axis: 90.00005 passes for 90, 90.001 does not.
// Exact comparison would fail on the rounding of float arithmetic.
void ExpectVec(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(SceneLoaderTest, NestedObjectsKeepHeaderTransformAndOrder) {
  auto s = LoadGood("scenes/good/Nested.json");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->name(), "Nested");
  GameObject* player = At(*s, "Player");
  ASSERT_TRUE(player);
  EXPECT_EQ(player->tag, "Player");
  EXPECT_EQ(player->layer(), 13);  // "Input" by name
  ExpectVec(player->transform().localPosition(), {1, 2, 3});
  ExpectVec(player->transform().localEulerAngles(), {0, 90, 0});
  ExpectVec(player->transform().localScale(), {2, 2, 2});
  // Children keep their order; the inactive flag is the object's own.
  Transform* ring = player->transform().Find("Ring");
  // The order of the two children is checked by index, so their number must be right before
  // GetChild is called.
  ASSERT_TRUE(ring);
  ASSERT_EQ(ring->childCount(), 2);
  EXPECT_EQ(ring->GetChild(0)->gameObject().name, "Shield1");
  EXPECT_EQ(ring->GetChild(1)->gameObject().name, "Shield2");
  EXPECT_FALSE(ring->GetChild(1)->gameObject().activeSelf());
  EXPECT_TRUE(ring->GetChild(0)->gameObject().activeSelf());
  // Components in order, with their enabled flags.
  auto* body = player->GetComponent<MassBody>();
  ASSERT_TRUE(body);
  EXPECT_FALSE(body->enabled());
  EXPECT_EQ(body->mass, 70);
}

TEST_F(SceneLoaderTest, ValueFieldsOfEveryKind) {
  auto s = LoadGood("scenes/good/Nested.json");
  ASSERT_TRUE(s);
  auto* m = At(*s, "Player")->GetComponent<TestMover>();
  ASSERT_TRUE(m);
  EXPECT_FLOAT_EQ(m->speed, 4.5f);
  EXPECT_EQ(m->count, 3);
  EXPECT_EQ(m->label, "runner");
  EXPECT_TRUE(m->flag);
  ExpectVec(m->offset, {0, 1, -2});
  // Compared by the angle between the two and not by component, because q and -q are the same
  // rotation.
  EXPECT_LT(Angle(m->turn, Quat::Euler(10, 20, 0)), 0.01f);
  EXPECT_EQ(m->tint, Color(0.5f, 0.25f, 1, 1));
  EXPECT_EQ(m->mode, TestMode::Fly);
  // One bit for each layer: bits 0 and 13 give 1 + 8192 = 8193. Layer 13 is "Input" in the
  // fixture's layer file.
  EXPECT_EQ(m->mask, (1u << 0) | (1u << 13));
  EXPECT_FLOAT_EQ(m->pair[0], 1.5f);
  EXPECT_FLOAT_EQ(m->pair[1], 2.5f);
  ASSERT_EQ(m->curve.keys.size(), 2u);
  EXPECT_FLOAT_EQ(m->curve.Evaluate(1.0f), 1.0f);
}

TEST_F(SceneLoaderTest, ReferencesByAbsoluteAndRelativePath) {
  auto s = LoadGood("scenes/good/Nested.json");
  ASSERT_TRUE(s);
  GameObject* player = At(*s, "Player");
  auto* m = player->GetComponent<TestMover>();
  ASSERT_TRUE(m);
  // Relative to the object, into a child; absolute into a template instance.
  EXPECT_EQ(m->target.Get(), &At(*s, "Player/Ring/Shield1")->transform());
  EXPECT_EQ(m->other.Get(), At(*s, "Course/Turret1/Barrel"));
  EXPECT_EQ(m->buddy.Get(), At(*s, "Course/Turret1")->GetComponent<TestMover>());
  ASSERT_EQ(m->targets.size(), 3u);
  EXPECT_EQ(m->targets[1].Get(), &At(*s, "Player/Ring/Shield2")->transform());
  EXPECT_EQ(m->targets[2].Get(), &At(*s, "Course")->transform());  // "../Course" from a root
  // A reference inside a list of structs.
  ASSERT_EQ(m->calls.size(), 1u);
  EXPECT_EQ(m->calls[0].target.Get(), &At(*s, "Player/Ring")->transform());
  EXPECT_EQ(m->calls[0].operation, "Ping");
  // A relative reference written in a template resolves inside its own instance.
  auto* t1 = At(*s, "Course/Turret1")->GetComponent<TestMover>();
  auto* t2 = At(*s, "Course/Turret")->GetComponent<TestMover>();
  EXPECT_EQ(t1->target.Get(), &At(*s, "Course/Turret1/Barrel/Muzzle")->transform());
  EXPECT_EQ(t2->target.Get(), &At(*s, "Course/Turret/Barrel/Tip")->transform());
  // A child added by the instance refers to a renamed template object.
  auto* extra = At(*s, "Course/Turret1/Extra")->GetComponent<TestMover>();
  EXPECT_EQ(extra->target.Get(), &At(*s, "Course/Turret1/Barrel/Muzzle")->transform());
}

TEST_F(SceneLoaderTest, TemplateInstancesTakeOverridesOfRootAndDescendants) {
  auto s = LoadGood("scenes/good/Nested.json");
  ASSERT_TRUE(s);
  // Own keys of the instance override the template's root.
  GameObject* t1 = At(*s, "Course/Turret1");
  ASSERT_TRUE(t1);
  EXPECT_EQ(t1->tag, "Turret");
  ExpectVec(t1->transform().localPosition(), {0, 0, 10});
  auto* m1 = t1->GetComponent<TestMover>();
  EXPECT_FLOAT_EQ(m1->speed, 3);
  // An override replaces single fields and not the whole component: speed changes while label
  // keeps the template's value.
  EXPECT_EQ(m1->label, "turret");                    // untouched template value
  EXPECT_FLOAT_EQ(m1->curve.Evaluate(1.0f), 2.0f);   // curve file
  // Deeper overrides: transform, field, name; the post-load hook sees the final value.
  GameObject* barrel = At(*s, "Course/Turret1/Barrel");
  ExpectVec(barrel->transform().localPosition(), {0, 2, 0});
  auto* b1 = barrel->GetComponent<MassBody>();
  EXPECT_FLOAT_EQ(b1->mass, 7);
  // The template's mass is 2 and the override's is 7. A hook that ran before the overrides were
  // applied would have noted 2, and one that ran once for the template and once for the instance
  // would have counted 2 calls.
  EXPECT_FLOAT_EQ(b1->massSeenOnLoad, 7);
  EXPECT_EQ(b1->loadedCalls, 1);
  ExpectVec(At(*s, "Course/Turret1/Barrel/Muzzle")->transform().localScale(), {3, 3, 3});
  // A second instance without overrides is the template as written.
  EXPECT_FLOAT_EQ(At(*s, "Course/Turret/Barrel")->GetComponent<MassBody>()->mass, 2);
  ExpectVec(At(*s, "Course/Turret/Barrel")->transform().localPosition(), {0, 1, 0});
  // A template of a template: the scene's override wins over the inner one.
  GameObject* big = At(*s, "Course/Big");
  ASSERT_TRUE(big);
  ExpectVec(big->transform().localScale(), {2, 2, 2});
  EXPECT_FLOAT_EQ(big->GetComponent<TestMover>()->speed, 5);
  // Overrides are applied from the inside out, so the scene, being outermost, has the last word.
  EXPECT_FLOAT_EQ(At(*s, "Course/Big/Barrel")->GetComponent<MassBody>()->mass, 99);
  EXPECT_NE(s->FindByPath("Course/Big/Barrel/BigTip"), nullptr);
}

TEST_F(SceneLoaderTest, AssetsAreLoadedOnceAndShared) {
  auto s = LoadGood("scenes/good/Nested.json");
  ASSERT_TRUE(s);
  auto* m = At(*s, "Player")->GetComponent<TestMover>();
  auto* t1 = At(*s, "Course/Turret1")->GetComponent<TestMover>();
  ASSERT_TRUE(m->color);
  EXPECT_EQ(m->color->id, 1);
  EXPECT_EQ(m->color->color, Color::Red());
  // One file, one object: in the same field, in a list, and from a template.
  EXPECT_EQ(m->color.get(), m->colors[0].get());
  EXPECT_EQ(m->color.get(), t1->color.get());
  EXPECT_EQ(m->colors[1]->id, 2);
  EXPECT_EQ(m->colors[1]->color, Color::Blue());  // written as "#0000FF"
  // A separate load gets its own copy.
  auto again = LoadGood("scenes/good/Nested.json");
  // The first scene is still alive at this point, so a different address really means a second
  // object and not memory used again.
  EXPECT_NE(again->FindByPath("Player")->GetComponent<TestMover>()->color.get(), m->color.get());
}

TEST_F(SceneLoaderTest, TwoSpellingsOfOneFileShareOneAsset) {
  auto s = LoadGood("scenes/good/Spellings.json");
  ASSERT_TRUE(s);
  // Two movers sit on one object, so sharing can be checked within a component and between two of
  // them.
  auto movers = At(*s, "Root")->GetComponents<TestMover>();
  ASSERT_EQ(movers.size(), 2u);
  ASSERT_TRUE(movers[0]->color);
  // The three entries write the same file in more than one way. Sharing depends on the names being
  // brought to one form before the lookup; comparing the raw text would load the file again for
  // each spelling.
  EXPECT_EQ(movers[0]->color.get(), movers[0]->colors[0].get());
  EXPECT_EQ(movers[0]->color.get(), movers[0]->colors[1].get());
  // The template is stored once, whichever way its name is written.
  ASSERT_TRUE(movers[0]->prefab);
  EXPECT_EQ(movers[0]->prefab.Get(), movers[1]->prefab.Get());
}

TEST_F(SceneLoaderTest, TemplateReferenceIsKeptInactiveAndInstantiatesWithRemappedReferences) {
  auto s = LoadGood("scenes/good/Nested.json");
  ASSERT_TRUE(s);
  auto* m = At(*s, "Player")->GetComponent<TestMover>();
  ASSERT_TRUE(m->prefab);
  // The reference leads to the one stored object, not to a copy. It belongs to the scene but is
  // kept inactive, so searches pass over it until it is instantiated.
  GameObject& stored = *m->prefab;
  EXPECT_EQ(stored.name, "Bullet");
  EXPECT_FALSE(stored.activeInHierarchy());
  // The stored Bullet has a TestMover as well, so a search that included templates could return
  // that one.
  EXPECT_EQ(s->FindObjectOfType<TestMover>(), m) << "stored templates must not show among active objects";
  EXPECT_EQ(s->FindWithTag("Bullet"), nullptr);

  // The plain pointer is taken first because s is empty after the move. It stays valid as long as
  // the manager keeps the scene.
  Scene* raw = s.get();
  SceneManager::SetActiveScene(std::move(s));
  GameObject* copy = raw->Instantiate(stored, Vec3(0, 0, 5), Quat::Identity());
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->activeInHierarchy());
  auto* cm = copy->GetComponent<TestMover>();
  // References into the template's own tree point into the copy; others stay.
  EXPECT_EQ(cm->buddy.Get(), cm);
  EXPECT_EQ(cm->target.Get(), copy->transform().Find("Trail"));
  EXPECT_EQ(cm->other.Get(), raw->FindByPath("Player"));
  EXPECT_EQ(cm->color->id, 2);
  // SetActiveScene handed the scene to the manager, so it is let go here, after the last use of
  // raw and copy.
  SceneManager::Shutdown();
}

// One broken fixture for each kind of mistake: the message names the file, the
// object path and the field where there is one.
struct Mistake {
  // The file lies below scenes/broken/. Its name up to the first dot also becomes the name of the
  // test.
  const char* file;
  const char* path;   // "" when the mistake is not on an object
  const char* field;  // "" when not in a field
  // Part of the message, not all of it, so the wording around it may change without touching the
  // row.
  const char* what;
};
// Named by its file: gtest would otherwise print the struct's pointers into the test name.
void PrintTo(const Mistake& m, std::ostream* os) { *os << m.file; }

// SceneLoaderTest already is a gtest fixture, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second Test base.
class SceneMistakeTest : public SceneLoaderTest, public ::testing::WithParamInterface<Mistake> {};

TEST_P(SceneMistakeTest, IsReportedWithFilePathAndFieldAndTheSceneDoesNotLoad) {
  const Mistake& m = GetParam();
  std::string file = std::string("scenes/broken/") + m.file;
  SceneLoadResult r = SceneLoader(Fixtures()).Load(file);
  EXPECT_EQ(r.scene, nullptr);
  // Exactly one message is wanted: a mistake must not draw others after it. The text for a failure
  // shows the first and last message, and tests for an empty list first, since errors[0] would
  // then not exist.
  ASSERT_EQ(r.errors.size(), 1u) << (r.errors.empty() ? "" : r.errors[0] + "\n" + r.errors.back());
  const std::string& e = r.errors[0];
  EXPECT_NE(e.find(file), std::string::npos) << e;
  if (*m.path) {
    // The colon marks the end of the path. Without it "/Root" would also be found in a message
    // about "/Root/Child".
    EXPECT_NE(e.find(std::string(m.path) + ":"), std::string::npos) << e;
  }
  if (*m.field) {
    // The closing quote makes the match exact: 'TestMover' stands for the component as a whole and
    // is not satisfied by 'TestMover.speed'.
    EXPECT_NE(e.find(std::string("field '") + m.field + "'"), std::string::npos) << e;
  }
  EXPECT_NE(e.find(m.what), std::string::npos) << e;
}

// To cover a new kind of mistake, add a fixture with that mistake alone and a row here. An empty
// path or field leaves that part unchecked. The path is the one of the object as loaded, so a
// mistake inside a template instance is given by its place in the scene, such as /Root/T1/Barrel,
// and an object without a name by its position, such as /Root/#0.
INSTANTIATE_TEST_SUITE_P(
    Broken, SceneMistakeTest,
    ::testing::Values(
        Mistake{"BadJson.json", "", "", "bad JSON"},
        Mistake{"UnknownType.json", "/Root/Child", "components[0]", "unknown component type 'NoSuchThing'"},
        Mistake{"UnknownField.json", "/Root", "TestMover", "unknown field 'sped'"},
        Mistake{"WrongValue.json", "/Root", "TestMover.speed", "expected a number"},
        Mistake{"UnresolvedReference.json", "/Root/Child", "TestMover.target", "has no child named 'Nope'"},
        Mistake{"AboveTheScene.json", "/Root", "TestMover.target", "'..' goes above the scene"},
        Mistake{"EmptyPathName.json", "/Root/Child", "TestMover.target", "the path has an empty name"},
        Mistake{"PathNamesTheScene.json", "/Root", "TestMover.target", "names the scene itself, not an object"},
        Mistake{"WrongKindReference.json", "/Root", "TestMover.buddy", "names /Plain, which has no TestMover"},
        Mistake{"MissingAsset.json", "/Root", "TestMover.color", "cannot open the file 'colors/Missing.json'"},
        Mistake{"WrongAssetKind.json", "/Root", "TestMover.colors[1]", "is a AnimationCurve asset"},
        Mistake{"DuplicateName.json", "/Root", "TestMover.targets[0]", "2 children named 'Twin'"},
        Mistake{"MissingTemplate.json", "/Root/Gone", "template", "cannot open the file 'templates/Missing.json'"},
        Mistake{"BadOverride.json", "/Root/T1", "", "override 'Barrel/NoSuchChild' matches no object"},
        Mistake{"TemplateOverrideField.json", "/Root/T1/Barrel", "MassBody.mass", "expected a number"},
        Mistake{"UnknownLayer.json", "/Root/Pad", "layer", "no layer is named \"NoSuchLayer\""},
        Mistake{"LayerOutOfRange.json", "/Root/Pad", "layer", "a layer is a number 0..31"},
        Mistake{"UnknownKey.json", "/Root", "", "unknown key 'positon'"},
        Mistake{"EscapingAsset.json", "/Root", "TestMover.color", "must be relative to the assets folder"},
        Mistake{"DeepNesting.json", "", "", "nest deeper than"},
        Mistake{"HugeNumber.json", "", "", "number overflow"},
        Mistake{"FloatTooLarge.json", "/Root", "TestMover.speed", "1e+39 is too large"},
        Mistake{"ThreeChannelFlash.json", "/Root", "TestPanel.flash", "needs all four channels"},
        // The reference's own message is the one: no second "'mover' must be set".
        Mistake{"UnresolvedRequired.json", "/Root", "TestPanel.mover", "has no root object named 'Runner'"},
        Mistake{"MissingRequired.json", "/Root", "TestPanel", "'mover' must be set"},
        Mistake{"OverrideUnresolvedRequired.json", "/Hud", "TestPanel.mover", "did you mean 'Player'?"},
        Mistake{"MissingRequiredAsset.json", "/Root", "", "cannot open the file 'colors/Missing.json'"},
        Mistake{"NearType.json", "/Root", "components[0]", "unknown component type 'TestMoverr'; did you mean 'TestMover'?"},
        Mistake{"NearOverrideType.json", "/Root/T1", "fields.TestMoverr",
                "no TestMoverr component to override; did you mean 'TestMover'? (known: TestMover)"},
        Mistake{"NearTemplate.json", "/Root/T1", "template",
                "cannot open the file 'templates/Turet.json': No such file or directory; did you mean 'templates/Turret.json'?"},
        Mistake{"UnknownColour.json", "/Root", "TestMover.color",
                "cannot open the file 'colors/Pink.json': No such file or directory ('colors/' holds Blue.json, Red.json)"},
        Mistake{"RootLoop.json", "/Root/#0", "",
                "through the loop templates/broken/RootLoopA.json > templates/broken/RootLoopB.json > "
                "templates/broken/RootLoopA.json"},
        Mistake{"RootSelf.json", "/Root/#0", "",
                "through the loop templates/broken/RootSelf.json > templates/broken/RootSelf.json"},
        Mistake{"NearField.json", "/Root", "TestPanel",
                "unknown field 'flsh' of TestPanel; did you mean 'flash'? (known: flash, fades, shade, mover)"}),
    [](const ::testing::TestParamInfo<Mistake>& i) {
      // gtest allows only letters, digits and underscores in these names, so the ending from the
      // dot on is cut: "BadJson.json" becomes "BadJson". Names must also differ, so two rows can't
      // use one file.
      std::string n = i.param.file;
      return n.substr(0, n.find('.'));
    });

TEST_F(SceneLoaderTest, EveryMistakeOfAFileIsReportedAtOnce) {
  SceneLoadResult r = SceneLoader(Fixtures()).Load("scenes/broken/ManyMistakes.json");
  EXPECT_EQ(r.scene, nullptr);
  std::string all;
  for (auto& e : r.errors) all += e + "\n";
  // The loader goes on after a mistake, through further fields, components, objects and children:
  // two messages for A, one for B and one for its child C. The exact number also rules out
  // repeated messages.
  ASSERT_EQ(r.errors.size(), 4u) << all;
  EXPECT_NE(all.find("/A: field 'TestMover.speed'"), std::string::npos) << all;
  EXPECT_NE(all.find("/A: field 'TestMover.count': expected a whole number"), std::string::npos) << all;
  EXPECT_NE(all.find("/B: field 'components[1]': unknown component type 'Nope'"), std::string::npos) << all;
  EXPECT_NE(all.find("/B/C: field 'TestMover.target'"), std::string::npos) << all;
}

TEST_F(SceneLoaderTest, TemplateThatContainsItselfIsAMistakeNotARecursion) {
  SceneLoadResult r = SceneLoader(Fixtures()).Load("scenes/broken/SelfTemplate.json");
  EXPECT_EQ(r.scene, nullptr);
  // Tested before errors[0] is read. Unlike in the table above, the number of messages is left
  // open and only the first one is looked at.
  ASSERT_FALSE(r.errors.empty());
  // The load has to notice that the file is already open further up the chain. The message then
  // names that file, so the loop can be found.
  EXPECT_NE(r.errors[0].find("contains an instance of itself"), std::string::npos) << r.errors[0];
  EXPECT_NE(r.errors[0].find("templates/broken/Loop.json"), std::string::npos) << r.errors[0];
}

}  // namespace
