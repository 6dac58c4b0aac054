// Movers between markers, pulsing scale, scenery switched on by the runner's distance, and
// pieces taken out of the picture near the camera, on the real templates in a real scene.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "SceneryFixture.h"
#include "engine/assets/SceneLoader.h"
#include "engine/math/Mesh.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Renderer.h"
#include "game/scenery/DistActivate.h"
#include "game/scenery/HideNearCamera.h"
#include "game/scenery/MoveAB.h"
#include "game/scenery/SinScale.h"

namespace Dravent::testing {
namespace {

// Frames of 1/8 s: t moves in steps that floats hold exactly, so the turns fall on known frames.
constexpr float kEighth = 0.125f;

struct MoveCase {
  const char* name;
  float offset;
  float speed;
  int frame;   // after this many frames
  float t;     // t is exactly this
  float z;     // and the boat sits here (markers at z -6 and 6)
};

TEST_F(SceneryFixture, MoveABPingPongsBetweenItsMarkersTurningFromTheValueBeforeTheStep) {
  const std::vector<MoveCase> cases = {
      {"first step towards b", 0, 1, 1, 0.125f, -4.5f},
      {"reaches b after a second", 0, 1, 8, 1.0f, 6},
      {"turns at b", 0, 1, 9, 0.875f, 4.5f},
      {"halfway back", 0, 1, 12, 0.5f, 0},
      {"back at a after two seconds", 0, 1, 16, 0.0f, -6},
      {"turns again at a", 0, 1, 17, 0.125f, -4.5f},
      {"offset past b starts downwards, held at b", 1.5f, 1, 1, 1.375f, 6},
      {"offset past b, still held at b", 1.5f, 1, 4, 1.0f, 6},
      {"offset past b, leaves b", 1.5f, 1, 5, 0.875f, 4.5f},
      {"overshoot is clamped to b", 0, 3, 3, 1.125f, 6},
      {"overshoot turns on the next step", 0, 3, 4, 0.75f, 3},
      {"offset and double speed", 0.5f, 2, 2, 1.0f, 6},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start([&](engine::Scene& s) {
      MoveAB& m = *s.FindByPath("Boat")->GetComponent<MoveAB>();
      m.offset = c.offset;
      m.speed = c.speed;
    });
    engine::GameObject& boat = Object("Boat");
    const MoveAB& m = *boat.GetComponent<MoveAB>();
    Frame(1, kEighth);
    boat.transform().SetLocalScale({2, 2, 2});  // once the markers have left its tree
    Frame(c.frame - 1, kEighth);
    EXPECT_EQ(m.t, c.t);
    const Vec3 p = boat.transform().position();
    EXPECT_FLOAT_EQ(p.z, c.z);
    EXPECT_FLOAT_EQ(p.x, 20);
    // Only the position is driven; the markers authored as the boat's children stay put.
    EXPECT_EQ(boat.transform().localScale(), (Vec3{2, 2, 2}));
    EXPECT_FLOAT_EQ(m.a->position().z, -6);
    EXPECT_FLOAT_EQ(m.b->position().z, 6);
    EXPECT_FALSE(m.a->IsChildOf(boat.transform()));
    TearDown();
    SetUp();
  }
}

TEST_F(SceneryFixture, MoveABWithAMarkerDestroyedStaysWhereItIs) {
  Start();
  engine::GameObject& boat = Object("Boat");
  MoveAB& m = *boat.GetComponent<MoveAB>();
  Frame(2, kEighth);
  const Vec3 before = boat.transform().position();
  scene->Destroy(&m.b->gameObject());
  Frame(2, kEighth);
  EXPECT_EQ(boat.transform().position(), before);
}

struct PulseCase {
  const char* name;
  Vec3 direction;
  float offset;
  int frame;
  Vec3 scale;  // the lamp's rest scale is 1.3 on every axis
};

TEST_F(SceneryFixture, SinScaleSwingsAroundTheRestScalePlusTheBias) {
  // Frames of pi/18 s at the default speed 3: the phase moves pi/6 a frame.
  const float dt = std::numbers::pi_v<float> / 18;
  const float pi = std::numbers::pi_v<float>;
  const std::vector<PulseCase> cases = {
      {"first frame writes phase 0: rest plus bias", {1, 1, 1}, 0, 1, {1.5f, 1.5f, 1.5f}},
      {"a sixth of pi later", {1, 1, 1}, 0, 2, {2.0f, 2.0f, 2.0f}},
      {"the peak: rest + 1.2", {1, 1, 1}, 0, 4, {2.5f, 2.5f, 2.5f}},
      {"the trough: rest - 0.8", {1, 1, 1}, 0, 10, {0.5f, 0.5f, 0.5f}},
      {"a full turn comes back", {1, 1, 1}, 0, 13, {1.5f, 1.5f, 1.5f}},
      {"per axis: only y pulses", {0, 0.5f, 0}, 0, 4, {1.3f, 1.3f + 0.1f + 0.5f, 1.3f}},
      {"the offset shifts the phase", {1, 1, 1}, pi / 2, 1, {2.5f, 2.5f, 2.5f}},
  };
  for (const PulseCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start([&](engine::Scene& s) {
      SinScale& p = *s.FindByPath("Beacon/Lamp")->GetComponent<SinScale>();
      p.direction = c.direction;
      p.offset = c.offset;
    });
    engine::Transform& lamp = Object("Beacon/Lamp").transform();
    Frame(c.frame, dt);
    const Vec3 s = lamp.localScale();
    EXPECT_NEAR(s.x, c.scale.x, 1e-4f);
    EXPECT_NEAR(s.y, c.scale.y, 1e-4f);
    EXPECT_NEAR(s.z, c.scale.z, 1e-4f);
    EXPECT_EQ(lamp.gameObject().GetComponent<SinScale>()->_currentPos, (Vec3{1.3f, 1.3f, 1.3f}));
    TearDown();
    SetUp();
  }
}

// Whether every direct child of the object is active.
bool ChildrenOn(engine::GameObject& go) {
  bool on = true;
  for (engine::Transform* c : go.transform().children()) on = on && c->gameObject().activeSelf();
  return on;
}
bool ChildrenOff(engine::GameObject& go) {
  bool off = true;
  for (engine::Transform* c : go.transform().children()) off = off && !c->gameObject().activeSelf();
  return off;
}

TEST_F(SceneryFixture, StartUpHandsTheRunnerToEveryActiveWaterAndNothingElse) {
  Start();
  // Wired before the first frame: active objects tagged "Water" with a DistActivate.
  for (const char* pond : {"PondNear", "PondFar", "PondEdge"}) {
    SCOPED_TRACE(pond);
    const DistActivate& d = *Object(pond).GetComponent<DistActivate>();
    EXPECT_TRUE(d.isActive);
    EXPECT_EQ(d._player.Get(), &runner());
  }
  // Inactive water, and a switch without the tag, are left alone.
  EXPECT_FALSE(Object("PondOff").GetComponent<DistActivate>()->isActive);
  EXPECT_FALSE(Object("Switch").GetComponent<DistActivate>()->isActive);

  Frame();
  EXPECT_TRUE(ChildrenOn(Object("PondNear")));   // 51 units away: kept as authored
  EXPECT_TRUE(ChildrenOff(Object("PondFar")));   // 120 units: off on the first frame
  EXPECT_TRUE(ChildrenOff(Object("PondEdge")));  // exactly 80 counts as far
  EXPECT_FALSE(Object("PondEdge").GetComponent<DistActivate>()->isActivated);
  // Never wired: never changes, however far the runner is.
  EXPECT_TRUE(ChildrenOn(Object("Switch")));
  EXPECT_TRUE(Object("Switch").GetComponent<DistActivate>()->isActivated);
  // Water without the behaviour is passed over by the wiring and keeps its children.
  EXPECT_TRUE(ChildrenOn(Object("Puddle")));
}

TEST_F(SceneryFixture, WaterSwitchesOnWithinEightyUnitsAndOffAgainBeyond) {
  Start();
  engine::GameObject& far = Object("PondFar");  // at z 120
  Frame();
  ASSERT_TRUE(ChildrenOff(far));
  runner().SetPosition({0, 0, 40.5f});  // 79.5 units
  Frame();
  EXPECT_TRUE(ChildrenOn(far));
  EXPECT_TRUE(far.GetComponent<DistActivate>()->isActivated);
  // The reeds below the children come back with them.
  EXPECT_TRUE(Object("PondFar/Reeds/Reed0").activeInHierarchy());
  runner().SetPosition({0, 0, 40});  // exactly 80 again
  Frame();
  EXPECT_TRUE(ChildrenOff(far));
  EXPECT_FALSE(Object("PondFar/Reeds/Reed0").activeInHierarchy());
}

TEST_F(SceneryFixture, WaterWhoseRunnerIsGoneKeepsItsChildrenAsTheyAre) {
  Start();
  Frame();
  scene->Destroy(&runner().gameObject());
  Frame(3);
  EXPECT_TRUE(ChildrenOn(Object("PondNear")));
  EXPECT_TRUE(ChildrenOff(Object("PondFar")));
}

TEST(SceneryLoad, TheLoaderNamesWhatAMoverOrAFlockLacks) {
  RegisterEverything();
  const std::vector<BrokenCase> cases = {
      {"MoveABWithoutB", "'b' must be set"},
      {"MoveABOnItsOwnMarker", "'a' must not be the moving object"},
      {"BirdWithoutSpring", "needs a SpringJoint on its own object"},
      {"BirdWithoutParameters", "needs the int parameter \"Up\""},
      {"FlockDynamic", "must be kinematic"},
      {"FlockWithoutTrigger", "needs a trigger collider"},
      {"FlockWithEmptyBird", "'birds[1]' must be set"},
      {"FlockWithWrongPrefab", "'m_birdPrefab' must carry a Bird"},
  };
  ExpectEachRefused(cases);
}


// An overhead piece the camera passes, or debris flying at it, is left out of the frame's draw
// list while it is nearer than the distance, and comes back beyond it; a piece that has left the
// tree (a released one) is still covered, from further off. Only drawing changes: the renderers
// stay enabled.
TEST_F(SceneryFixture, HideNearCameraLeavesNearRenderersOutOfTheFrameAndBringsThemBack) {
  Start();
  engine::Camera* camera = engine::Camera::main(*scene);
  ASSERT_NE(camera, nullptr);
  engine::GameObject& overhead = *scene->CreateGameObject("Overhead");
  auto* hide = overhead.AddComponent<HideNearCamera>();
  hide->distance = 4;
  hide->debrisDistance = 8;
  engine::MeshRenderer* parts[2];
  for (int i = 0; i < 2; ++i) {
    engine::GameObject& part = *scene->CreateGameObject("Part" + std::to_string(i), &overhead.transform());
    part.transform().SetLocalPosition({static_cast<float>(i) * 3, 0, 0});
    part.transform().SetLocalScale({2, 2, 2});  // a sphere of radius 1
    parts[i] = part.AddComponent<engine::MeshRenderer>();
    parts[i]->mesh = engine::Mesh::Sphere();
  }
  Frame();
  parts[1]->transform().SetParent(nullptr, true);  // released from its turret after it started
  const engine::Transform& eye = camera->transform();
  // Both in view: one straight ahead, the other a little to the side.
  const Vec3 ahead = eye.forward(), aside = (eye.forward() + eye.right() * 0.3f).Normalized();
  // Whether the frame draws an instance at the renderer's place.
  auto drawn = [&](const engine::MeshRenderer& r) {
    engine::RenderList list;
    list.Build(*scene, scene->Module<engine::RenderWorld>(), *camera, 16.0f / 9.0f, 256);
    const Vec3 at = r.transform().position();
    for (const engine::InstanceData& d : list.instances)
      if ((Vec3{d.model[12], d.model[13], d.model[14]} - at).Magnitude() < 1e-3f) return true;
    return false;
  };
  struct Case {
    float gap;          // from the camera to the nearest point of each part
    bool shown, loose;  // the part in place, the released one
  };
  for (const Case c : {Case{10, true, true}, Case{7, true, false}, Case{4.1f, true, false}, Case{3.9f, false, false},
                       Case{0.5f, false, false}, Case{9, true, true}}) {
    SCOPED_TRACE(c.gap);
    overhead.transform().SetPosition(eye.position() + ahead * (c.gap + 1));
    parts[1]->transform().SetPosition(eye.position() + aside * (c.gap + 1));
    Frame();
    EXPECT_EQ(drawn(*parts[0]), c.shown);
    EXPECT_EQ(drawn(*parts[1]), c.loose) << "debris goes from further off";
    EXPECT_TRUE(parts[0]->enabled() && parts[1]->enabled()) << "drawing only";
  }
}

}  // namespace
}  // namespace Dravent::testing
