// One-finger drags: from pointer events through the aim object and the drag samples to the
// ring's yaw, with the press and release cases that can go wrong.
#include "LevelFixture.h"

namespace Dravent::testing {
namespace {

using engine::Vec3;

class TouchInput : public LevelFixture {
 protected:
  // Yaw that a drag of (dx, dy) window pixels adds: half of (aim x - aim y) times the
  // sensitivity; window y grows downwards, so a downward drag lowers the aim and adds yaw.
  float ExpectedTurn(float dx, float dy) const {
    const float k = WorldPerPixel() * controller->mult;
    return 0.5f * (dx * k - (-dy) * k) * config->inputSensitivity;
  }
};

TEST_F(TouchInput, InitMeasuresTheAimScaleOnTheInputPlane) {
  Start();
  EXPECT_EQ(Count<InputInfoData>(), 1);
  EXPECT_EQ(controller->transformAim->gameObject().name, "uiTransform");
  // The corner ray meets the template's input plane; the scale follows from that distance.
  EXPECT_NEAR(controller->hit1.point.z, 19.95f, 1e-3f);  // the near face of the plane
  EXPECT_FLOAT_EQ(controller->mult, 10000.0f / (controller->hit1.point.Magnitude() - 5.0f));
  EXPECT_GT(controller->mult, 50.0f);
  EXPECT_LT(controller->mult, 200.0f);
}

TEST_F(TouchInput, WithoutAnInputPlaneDragsTurnNothing) {
  Start("Runner.json", [](engine::Scene& s) { s.FindByPath("Input/InputPlane")->SetActive(false); });
  EXPECT_EQ(controller->mult, 0.0f);
  const float before = RingYaw();
  Drag(540, 960, 900, 700);
  EXPECT_FLOAT_EQ(RingYaw(), before);
}

TEST_F(TouchInput, HorizontalDragTurnsTheRingByHalfTheDisplacementTimesSensitivity) {
  Start();
  const float before = RingYaw();
  Frame([] { Down(540, 960); });
  Frame([] { Move(600, 960); });
  Frame([] { Move(640, 960); });
  EXPECT_NEAR(AngleDiff(RingYaw(), before), ExpectedTurn(100, 0), 1e-2f);
  ASSERT_FALSE(samples.empty());
  EXPECT_NEAR(samples.back().x, 100 * WorldPerPixel() * controller->mult, 1e-2f);
  EXPECT_NEAR(samples.back().y, 0.0f, 1e-3f);
  // Lifting the finger leaves the ring where it is.
  Frame([] { Up(640, 960); });
  Frame();
  EXPECT_NEAR(AngleDiff(RingYaw(), before), ExpectedTurn(100, 0), 1e-2f);
  EXPECT_EQ(Count<RotateShieldsData>(), 0);
}

TEST_F(TouchInput, VerticalDragAlsoTurnsAndReturningToTheStartRestoresTheAngle) {
  Start();
  const float before = RingYaw();
  Frame([] { Down(500, 900); });
  Frame([] { Move(500, 980); });
  EXPECT_NEAR(AngleDiff(RingYaw(), before), ExpectedTurn(0, 80), 1e-2f);
  EXPECT_GT(AngleDiff(RingYaw(), before), 1.0f);
  Frame([] { Move(620, 1010); });
  Frame([] { Move(500, 900); });
  EXPECT_NEAR(AngleDiff(RingYaw(), before), 0.0f, 1e-3f);
  Frame([] { Up(500, 900); });
}

TEST_F(TouchInput, SeveralDragsAccumulateEachFromItsOwnPress) {
  Start();
  const float before = RingYaw();
  Drag(300, 900, 400, 900);
  const float afterFirst = RingYaw();
  EXPECT_NEAR(AngleDiff(afterFirst, before), ExpectedTurn(100, 0), 1e-2f);

  // The second drag starts elsewhere on the screen; only its own displacement counts.
  samples.clear();
  Drag(800, 300, 850, 300);
  EXPECT_NEAR(samples.front().x, 0.0f, 1e-3f);
  EXPECT_NEAR(AngleDiff(RingYaw(), afterFirst), ExpectedTurn(50, 0), 1e-2f);
  Drag(100, 1500, 40, 1500);
  EXPECT_NEAR(AngleDiff(RingYaw(), before), ExpectedTurn(100 + 50 - 60, 0), 2e-2f);
}

TEST_F(TouchInput, PressAndReleaseInConsecutiveFramesGiveOneStillSample) {
  Start();
  const float before = RingYaw();
  Frame([] { Down(540, 960); });
  EXPECT_EQ(Count<RotateShieldsData>(), 1);
  ASSERT_EQ(samples.size(), 1u);
  EXPECT_EQ(samples[0].x, 0.0f);
  EXPECT_EQ(samples[0].y, 0.0f);
  Frame([] { Up(540, 960); });
  EXPECT_EQ(Count<RotateShieldsData>(), 0);
  EXPECT_FALSE(controller->isTouching);
  EXPECT_FLOAT_EQ(RingYaw(), before);
}

TEST_F(TouchInput, PressAndReleaseInOneFrameLeaveNoPress) {
  Start();
  const int entitiesBefore = world->GetEntitiesCount();
  Frame([] {
    Down(540, 960);
    Up(540, 960);
  });
  EXPECT_EQ(Count<RotateShieldsData>(), 0);
  EXPECT_FALSE(controller->isTouching);
  EXPECT_TRUE(samples.empty());
  EXPECT_EQ(world->GetEntitiesCount(), entitiesBefore);
}

TEST_F(TouchInput, WithInputOffPressesAreIgnoredButAReleaseStillEndsADrag) {
  Start();
  controller->canInput = false;
  Frame([] { Down(540, 960); });
  Frame([] { Move(700, 960); });
  EXPECT_FALSE(controller->isTouching);
  EXPECT_EQ(Count<RotateShieldsData>(), 0);
  Frame([] { Up(700, 960); });

  controller->canInput = true;
  Frame([] { Down(540, 960); });
  controller->canInput = false;
  const Vec3 aim = controller->transformAim->position();
  Frame([] { Move(900, 960); });
  EXPECT_EQ(controller->transformAim->position(), aim);  // the aim no longer follows
  Frame([] { Up(900, 960); });
  EXPECT_FALSE(controller->isTouching);
  EXPECT_EQ(Count<RotateShieldsData>(), 0);
}

TEST_F(TouchInput, OutsideTheMainGameTheAimMovesButNothingTurns) {
  Start();
  controller->isMainGame = false;
  const float before = RingYaw();
  const Vec3 aim = controller->transformAim->position();
  Frame([] { Down(540, 960); });
  Frame([] { Move(700, 960); });
  EXPECT_EQ(Count<RotateShieldsData>(), 0);
  EXPECT_GT(controller->transformAim->position().x, aim.x + 1.0f);
  Frame([] { Up(700, 960); });
  EXPECT_TRUE(samples.empty());
  EXPECT_FLOAT_EQ(RingYaw(), before);
}

TEST_F(TouchInput, AReleaseNeverDeletesAnEntityThatReusedThePressId) {
  Start();
  Frame([] { Down(540, 960); });
  const int press = world->Filter<engine::ecs::Inc<RotateShieldsData>>().GetEntities().at(0);
  // The bonus game takes the press away; the freed id goes to the next entity made.
  world->DelEntity(press);
  const int other = world->NewEntity();
  ASSERT_EQ(other, press);
  world->GetPool<ReadyTag>().Add(other);
  samples.clear();
  Frame([] { Move(700, 960); });
  EXPECT_TRUE(samples.empty());
  Frame([] { Up(700, 960); });
  EXPECT_TRUE(world->IsAlive(other));
  EXPECT_TRUE(world->GetPool<ReadyTag>().Has(other));
}

TEST_F(TouchInput, APressAfterAMissedReleaseReplacesTheStalePress) {
  Start();
  Frame([] { Down(540, 960); });
  // The controller is switched off while the finger lifts, so it never sees the release.
  controller->SetEnabled(false);
  Frame([] { Up(540, 960); });
  controller->SetEnabled(true);
  EXPECT_TRUE(controller->isTouching);
  EXPECT_EQ(Count<RotateShieldsData>(), 1);

  Frame([] { Down(300, 960); });
  EXPECT_EQ(Count<RotateShieldsData>(), 1);
  Frame([] { Up(300, 960); });
  EXPECT_EQ(Count<RotateShieldsData>(), 0);
  samples.clear();
  Frame();
  EXPECT_TRUE(samples.empty());
}

TEST_F(TouchInput, AControllerNotYetInitialisedIgnoresTheFinger) {
  Start("Runner.json", [&](engine::Scene&) {
    Frame([] { Down(540, 960); });
    Frame([] { Move(700, 960); });
    Frame([] { Up(700, 960); });
    Frame([] { Down(540, 960); });  // still held when start-up comes
  });
  EXPECT_FALSE(controller->isTouching);
  EXPECT_EQ(controller->transformAim->position(), Vec3::Zero());
  EXPECT_EQ(Count<RotateShieldsData>(), 0);
  // Once initialised it works as usual.
  Frame([] { Up(540, 960); });
  const float before = RingYaw();
  Drag(300, 900, 400, 900);
  EXPECT_NEAR(AngleDiff(RingYaw(), before), ExpectedTurn(100, 0), 1e-2f);
}

TEST_F(TouchInput, ALongDragDoesNotGrowTheWorld) {
  Start();
  Frame([] { Down(100, 960); });
  const int entities = world->GetEntitiesCount();
  for (int i = 0; i < 300; ++i) Frame([i] { Move(100.0f + static_cast<float>(i), 960); });
  EXPECT_EQ(world->GetEntitiesCount(), entities);
  Frame([] { Up(400, 960); });
}

}  // namespace
}  // namespace Dravent::testing
