// Where things land on screen: the left-handed world must not come out
// mirrored, and rays through screen points must go back through the objects.
#include <cmath>

#include "RenderFixture.h"
#include "engine/input/Input.h"
#include "engine/render/RenderBackend.h"

using namespace engine;
using namespace render_test;

namespace {

bool IsRed(Rgba p) { return p.r > 200 && p.g < 40 && p.b < 40; }

struct SideCase {
  const char* name;
  Quat cameraRotation;
  Vec3 box;
  bool expectRight;  // on the right half (else left)
};
// Without a printer gtest puts the struct's bytes into the test name.
void PrintTo(const SideCase& c, std::ostream* os) { *os << c.name; }

class ProjectionTest : public RenderTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(ProjectionTest, BoxAppearsWhereTheCameraProjectsIt) {
  const SideCase& c = GetParam();
  AddCamera(c.cameraRotation * Vec3{0, 0, -10}, c.cameraRotation);
  PlainSettings();
  AddMesh(c.box, Color::Red());
  Pixels px = Draw(64, 64);

  Vec3 sp = camera->WorldToScreenPoint(c.box);
  EXPECT_EQ(sp.x > 32, c.expectRight);
  EXPECT_TRUE(IsRed(px.At(static_cast<int>(sp.x), static_cast<int>(sp.y)))) << "at " << sp.x << "," << sp.y;
  // The mirror image of that point (across the vertical centre line) stays background.
  Rgba mirror = px.At(63 - static_cast<int>(sp.x), static_cast<int>(sp.y));
  EXPECT_LT(mirror.r, 30);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, ProjectionTest,
    ::testing::Values(SideCase{"PlusXIsRight", Quat{}, {3, 0, 0}, true},
                      SideCase{"MinusXIsLeft", Quat{}, {-3, 0, 0}, false},
                      // Turned to look along +x, the camera has +z on its left.
                      SideCase{"YawedPlusZIsLeft", Quat::Euler(0, 90, 0), {0, 0, 3}, false},
                      SideCase{"YawedMinusZIsRight", Quat::Euler(0, 90, 0), {0, 0, -3}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderTest, UpIsUpAndNearHidesFar) {
  AddCamera({0, 0, -10});
  PlainSettings();
  AddMesh({0, 3, 0}, Color::Red());
  AddMesh({0, 0, 5}, Color::Blue(), {6, 1, 1});   // far, wide
  AddMesh({0, 0, 0}, Color::Green(), {1, 1, 1});  // near, in front of the far one
  Pixels px = Draw(64, 64);
  Vec3 top = camera->WorldToScreenPoint({0, 3, 0});
  EXPECT_GT(top.y, 32);
  EXPECT_TRUE(IsRed(px.At(static_cast<int>(top.x), static_cast<int>(top.y))));
  Rgba centre = px.At(32, 32);
  EXPECT_GT(centre.g, 200);
  EXPECT_LT(centre.b, 40);
}

// Screen point -> ray -> the same world point again, for both projections and a turned camera.
TEST(CameraRays, RayThroughProjectedPointPassesThroughIt) {
  auto s = std::make_unique<Scene>();
  Scene* sc = s.get();
  SceneManager::SetActiveScene(std::move(s));
  Input::SetScreenSize(540, 960);  // the screen size rays use
  EXPECT_EQ(Camera::screenWidth(), 540);

  GameObject* go = sc->CreateGameObject("Cam");
  go->tag = "MainCamera";
  auto* cam = go->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), cam);
  const Vec3 points[] = {{0, 0, 10}, {2, -1, 6}, {-4, 3, 25}};
  for (bool ortho : {false, true}) {
    for (Quat rot : {Quat{}, Quat::Euler(20, -35, 0)}) {
      cam->orthographic = ortho;
      go->transform().SetPositionAndRotation({1, 2, -3}, rot);
      for (Vec3 local : points) {
        Vec3 world = go->transform().TransformPoint(local);
        Vec3 sp = cam->WorldToScreenPoint(world);
        EXPECT_NEAR(sp.z, local.z, 1e-3f);
        Ray r = cam->ScreenPointToRay(sp);
        Vec3 toPoint = world - r.origin;
        float along = Dot(toPoint, r.direction);
        EXPECT_GT(along, 0);
        EXPECT_LT(Distance(r.GetPoint(along), world), 1e-2f) << "ortho " << ortho;
        EXPECT_LT(Distance(cam->ScreenToWorldPoint(sp), world), 1e-2f);
      }
    }
  }
  // A point level with the lens (no depth to divide by) still lands on finite pixels.
  go->transform().SetPositionAndRotation({0, 0, 0}, Quat{});
  cam->orthographic = false;
  const Vec3 flat = cam->WorldToScreenPoint({2, 1, 0});
  EXPECT_TRUE(std::isfinite(flat.x) && std::isfinite(flat.y)) << flat.x << ", " << flat.y;
  EXPECT_NEAR(flat.z, 0, 1e-6f);
  // The centre of the screen looks straight ahead.
  go->transform().SetPositionAndRotation({0, 0, 0}, Quat::Euler(0, 90, 0));
  cam->orthographic = false;
  Ray centre = cam->ScreenPointToRay({270, 480, 0});
  EXPECT_NEAR(centre.direction.x, 1, 1e-4f);
  // A pixel to the right of the centre of a camera looking along +x leans towards -z.
  EXPECT_LT(cam->ScreenPointToRay({500, 480, 0}).direction.z, 0);
  SceneManager::Shutdown();
}


// The pointer and the camera read one screen: after a drawing at another size and
// a resize through the input layer, a press where a world point was drawn still
// casts a ray through that point.
TEST(CameraRays, PointerAndCameraShareOneScreenSize) {
  auto s = std::make_unique<Scene>();
  Scene* sc = s.get();
  SceneManager::SetActiveScene(std::move(s));
  NullBackend null;
  null.Render(*sc, 540, 960);
  Input::SetScreenSize(800, 600);  // a resize, as the window reports it
  EXPECT_EQ(Camera::screenWidth(), 800);
  EXPECT_EQ(Camera::screenHeight(), 600);

  GameObject* go = sc->CreateGameObject("Cam");
  auto* cam = go->AddComponent<Camera>();
  go->transform().SetPositionAndRotation({0, 1, -5}, Quat::Euler(10, 15, 0));
  EXPECT_NEAR(cam->aspect(), 800.0f / 600.0f, 1e-6f);
  const Vec3 world{2, 0.5f, 8};
  Vec3 drawn = cam->WorldToScreenPoint(world);
  Input::Reset();
  Input::OnPointerDown(drawn.x, 600 - drawn.y);  // window pixels, origin top-left
  Ray r = cam->ScreenPointToRay(Input::mousePosition());
  float along = Dot(world - r.origin, r.direction);
  EXPECT_LT(Distance(r.GetPoint(along), world), 1e-2f);

  // A size the program passes is at least one pixel each way, for the camera too.
  Input::SetScreenSize(0, -4);
  EXPECT_EQ(Camera::screenWidth(), 1);
  EXPECT_EQ(Input::screenWidth(), 1);
  EXPECT_EQ(Input::screenHeight(), 1);
  Input::Reset();
  Input::SetScreenSize(1080, 1920);
  SceneManager::Shutdown();
}

}  // namespace
