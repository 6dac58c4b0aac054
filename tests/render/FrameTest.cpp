// The frame that the core builds for a backend, without GL: cameras in depth
// order with their lists, sizes at the render scale, the light and look
// resolved from the scene, the overlay at full size; and a null backend that
// builds nothing but keeps the screen size for rays.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"

using namespace engine;

namespace {

// Stands in for the screens canvas: one quad over the whole screen it is asked for.
class WholeScreenOverlay : public OverlaySource {
 public:
  explicit WholeScreenOverlay(Scene&) {}
  void BuildOverlay(Scene&, int width, int height, Overlay& out) override {
    OverlayQuad q;
    q.x1 = static_cast<float>(width);
    q.y1 = static_cast<float>(height);
    out.quads.push_back(q);
  }
};

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto s = std::make_unique<Scene>("FrameTest");
    scene = s.get();
    SceneManager::SetActiveScene(std::move(s));
  }
  void TearDown() override { SceneManager::Shutdown(); }
  Camera* AddCamera(float depth, Color background) {
    GameObject* go = scene->CreateGameObject("Camera");
    go->transform().SetPosition({0, 0, -10});
    Camera* c = go->AddComponent<Camera>();
    c->depth = depth;
    c->backgroundColor = background;
    return c;
  }
  void AddBox(Vec3 p) {
    auto* r = scene->CreateGameObject("Box")->AddComponent<MeshRenderer>();
    r->transform().SetPosition(p);
    r->mesh = Mesh::Box();
  }
  Scene* scene = nullptr;
};

TEST_F(FrameTest, CamerasComeInDepthOrderEachWithItsOwnList) {
  Camera* overlayCam = AddCamera(5, Color::Red());
  Camera* worldCam = AddCamera(-1, Color::Blue());
  overlayCam->cullingMask = 0;  // sees nothing
  AddBox({0, 0, 0});
  FrameBuilder b;
  const RenderFrame& f = b.Build(*scene, 90, 160);
  ASSERT_EQ(f.views.size(), 2u);
  EXPECT_EQ(f.views[0].camera, worldCam);
  EXPECT_TRUE(f.views[0].first);
  EXPECT_FLOAT_EQ(f.views[0].background.b, 1);
  EXPECT_EQ(f.views[0].list.opaque.size(), 1u);
  EXPECT_EQ(f.views[1].camera, overlayCam);
  EXPECT_FALSE(f.views[1].first);
  EXPECT_TRUE(f.views[1].list.opaque.empty());
  // The projection keeps the screen's aspect.
  EXPECT_EQ(f.views[0].list.projection.m[0], worldCam->projectionMatrix(90.0f / 160.0f).m[0]);

  // Released, the lists hold no mesh: an unloaded scene's meshes can be freed.
  b.Build(*scene, 90, 160).ReleaseMeshes();
  EXPECT_TRUE(f.views[0].list.opaque.empty());
  EXPECT_TRUE(f.views[0].list.instances.empty());
}

TEST_F(FrameTest, SceneSizeFollowsTheRenderScaleAndTheRestStaysFullSize) {
  AddCamera(0, Color::Black());
  scene->Module<WholeScreenOverlay>();
  struct Case {
    float scale;
    int w, h, sceneW, sceneH;
    bool scaled;
  };
  Input::SetScreenSize(1080, 1920);
  for (const Case& c : {Case{1, 1080, 1920, 1080, 1920, false}, Case{0.5f, 101, 201, 51, 101, true},
                        Case{0.1f, 100, 100, 25, 25, true}, Case{1, 0, -3, 1, 1, false}}) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << " at " << c.w << "x" << c.h);
    FrameBuilder b;
    b.SetRenderScale(c.scale);
    const RenderFrame& f = b.Build(*scene, c.w, c.h);
    EXPECT_EQ(f.sceneWidth, c.sceneW);
    EXPECT_EQ(f.sceneHeight, c.sceneH);
    EXPECT_EQ(f.scaled, c.scaled);
    // The target's size is the drawing's own: the screen that rays and the pointer share stays.
    EXPECT_EQ(Camera::screenWidth(), 1080);
    EXPECT_EQ(Camera::screenHeight(), 1920);
    ASSERT_EQ(f.overlay.quads.size(), 1u);
    EXPECT_EQ(f.overlay.quads[0].x1, static_cast<float>(f.width)) << "the overlay is drawn at full size";
  }
}

TEST_F(FrameTest, LightAndLookAreResolvedFromTheScene) {
  AddCamera(0, Color::Black());
  FrameBuilder b;
  // Nothing set: plain colours, no fog, no sky.
  FrameLighting none = b.Build(*scene, 10, 10).lighting;
  EXPECT_FLOAT_EQ(none.ambient.r, 1);
  EXPECT_FLOAT_EQ(none.lightColor.r, 0);
  EXPECT_FALSE(none.fog);
  EXPECT_FALSE(none.sky);

  GameObject* sun = scene->CreateGameObject("Sun");
  sun->transform().SetRotation(Quat::Euler({90, 0, 0}));  // straight down
  Light* light = sun->AddComponent<Light>();
  light->color = Color(1, 0.5f, 0.25f);
  light->intensity = 2;
  FrameLighting lit = b.Build(*scene, 10, 10).lighting;
  EXPECT_FLOAT_EQ(lit.lightColor.g, 1.0f) << "colour times intensity";
  EXPECT_NEAR(lit.lightDirection.y, -1, 1e-5);
  EXPECT_FLOAT_EQ(lit.shadowStrength, light->shadowStrength);
  EXPECT_FLOAT_EQ(lit.ambient.r, RenderSettings().ambientColor.r) << "a lit scene gets the default ambient";

  auto* rs = scene->CreateGameObject("Settings")->AddComponent<RenderSettings>();
  rs->fog = false;
  rs->skyTopColor = Color::Red();
  FrameLighting set = b.Build(*scene, 10, 10).lighting;
  EXPECT_FALSE(set.fog);
  EXPECT_TRUE(set.sky);
  EXPECT_FLOAT_EQ(set.skyTop.r, 1);
}

TEST_F(FrameTest, NullBackendDrawsNothingAndWritesNoScreenSize) {
  AddCamera(0, Color::Black());
  AddBox({0, 0, 0});
  Input::SetScreenSize(540, 960);
  NullBackend null;
  null.Render(*scene, 320, 480);
  EXPECT_EQ(Camera::screenWidth(), 540);
  EXPECT_EQ(Camera::screenHeight(), 960);
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  EXPECT_FALSE(null.ReadPixels(rgba, w, h));
}

}  // namespace
