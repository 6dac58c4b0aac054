/*
 * Binds the test types' members and operations to the text names used for them, through chained
 * calls on one registry. Each chain starts with the kind of type: data asset, plain struct or
 * component. The same source also supplies the folder that the loading fixture reads its layer
 * file from.
 */
#include "TestTypes.h"

namespace assets_test {

// FixtureLayersTest::SetUp calls this before each test, so repeated calls in one process must stay
// harmless.
void RegisterTestTypes() {
  using engine::TypeRegistry;
  TypeRegistry::RegisterDataAsset<TestColor>("TestColor").Field("color", &TestColor::color).Field("id", &TestColor::id);
  TypeRegistry::RegisterStruct<TestCall>("TestCall")
      .Field("target", &TestCall::target)
      .Field("operation", &TestCall::operation);
  // pings is left out of the fields: it starts at 0 and changes only through Ping.
  TypeRegistry::Register<TestMover>("TestMover")
      .Field("speed", &TestMover::speed)
      .Field("count", &TestMover::count)
      .Field("label", &TestMover::label)
      .Field("flag", &TestMover::flag)
      .Field("offset", &TestMover::offset)
      .Field("turn", &TestMover::turn)
      .Field("tint", &TestMover::tint)
      .Field("mode", &TestMover::mode)
      .Field("mask", &TestMover::mask)
      .Field("pair", &TestMover::pair)
      .Field("curve", &TestMover::curve)
      .Field("target", &TestMover::target)
      .Field("other", &TestMover::other)
      .Field("buddy", &TestMover::buddy)
      .Field("prefab", &TestMover::prefab)
      .Field("targets", &TestMover::targets)
      .Field("color", &TestMover::color)
      .Field("colors", &TestMover::colors)
      .Field("calls", &TestMover::calls)
      .Operation("Ping", &TestMover::Ping)
      .Operation("SetCount", &TestMover::SetCount)
      .Operation("SetSpeed", &TestMover::SetSpeed)
      .Operation("SetFlag", &TestMover::SetFlag)
      .Operation("SetLabel", &TestMover::SetLabel);
  // A modifier qualifies the Field just before it, so moving a line changes which field it marks;
  // shade deliberately has none.
  TypeRegistry::Register<TestPanel>("TestPanel")
      .Field("flash", &TestPanel::flash)
      .NeedsAlpha()
      .Field("fades", &TestPanel::fades)
      .NeedsAlpha()
      .Field("shade", &TestPanel::shade)
      .Field("mover", &TestPanel::mover)
      .Required()
      .Operation("Show", &TestPanel::Show);
  TypeRegistry::Register<TestSwatch>("TestSwatch")
      .Field("tone", &TestSwatch::tone)
      .Required("must name a TestColor");
  // Copies mass at hook time: a loaded mass of 5 gives massSeenOnLoad 5 instead of -1, and
  // loadedCalls exposes repeated runs.
  TypeRegistry::Register<MassBody>("MassBody").Field("mass", &MassBody::mass).OnLoaded([](MassBody& b) {
    b.massSeenOnLoad = b.mass;
    ++b.loadedCalls;
  });
}

// Callers append "/layers.json", so the path needs no trailing slash.
std::string Fixtures() { return DEFLECT_TEST_DATA; }

}  // namespace assets_test
