// The frame's draw list without GL: batching, the opaque / transparent split,
// culling, shadow casters and material instances; and the render scale control.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderScale.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Renderer.h"

using namespace engine;

namespace {

class RenderListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto s = std::make_unique<Scene>();
    scene = s.get();
    SceneManager::SetActiveScene(std::move(s));
    GameObject* cam = scene->CreateGameObject("Cam");
    cam->transform().SetPosition({0, 0, -10});
    camera = cam->AddComponent<Camera>();
  }
  void TearDown() override { SceneManager::Shutdown(); }
  MeshRenderer* Add(Vec3 p, std::shared_ptr<const Mesh> mesh, Color c = Color::White(), int queue = 2000) {
    GameObject* go = scene->CreateGameObject("R");
    go->transform().SetPosition(p);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->material().color = c;
    r->material().renderQueue = queue;
    return r;
  }
  RenderList Build() {
    RenderList l;
    l.Build(*scene, scene->Module<RenderWorld>(), *camera, 9.0f / 16.0f, 1024);
    return l;
  }
  Scene* scene = nullptr;
  Camera* camera = nullptr;
};

TEST_F(RenderListTest, SameMeshInstancesShareOneBatchWhateverTheirColours) {
  for (int i = 0; i < 300; ++i)
    Add({(i % 10) * 0.4f - 2, (i / 30) * 0.4f - 2, 10.0f + i % 7},
        i % 2 ? Mesh::Box() : Mesh::Sphere(), Color(i % 3 / 2.0f, 0.5f, 1));
  RenderList l = Build();
  ASSERT_EQ(l.opaque.size(), 2u);
  EXPECT_EQ(l.opaque[0].instanceCount + l.opaque[1].instanceCount, 300);
  EXPECT_TRUE(l.transparent.empty());
}

// A mesh with nothing to draw takes no place in the list.
TEST_F(RenderListTest, AnEmptyMeshIsLeftOut) {
  Add({0, 0, 5}, std::make_shared<const Mesh>());
  Add({1, 0, 5}, Mesh::Box());
  RenderList l = Build();
  ASSERT_EQ(l.opaque.size(), 1u);
  EXPECT_EQ(l.opaque[0].mesh, Mesh::Box());
}

// The render queue orders the opaque batches first, whichever mesh each one draws.
TEST_F(RenderListTest, OpaqueBatchesFollowTheirQueue) {
  for (bool boxFirst : {true, false}) {
    SCOPED_TRACE(boxFirst ? "the box in the earlier queue" : "the sphere in the earlier queue");
    TearDown();
    SetUp();
    Add({0, 0, 5}, Mesh::Box(), Color::White(), boxFirst ? 1500 : 2500);
    Add({1, 0, 5}, Mesh::Sphere(), Color::White(), boxFirst ? 2500 : 1500);
    RenderList l = Build();
    ASSERT_EQ(l.opaque.size(), 2u);
    EXPECT_EQ(l.opaque[0].renderQueue, 1500);
    EXPECT_EQ(l.opaque[0].mesh, boxFirst ? Mesh::Box() : Mesh::Sphere());
  }
}

TEST_F(RenderListTest, OpaqueInstancesOfABatchRunNearToFar) {
  for (float z : {9.0f, 3.0f, 6.0f}) Add({0, 0, z}, Mesh::Box());
  Add({1, 0, 1}, Mesh::Sphere());
  RenderList l = Build();
  ASSERT_EQ(l.opaque.size(), 2u) << "distance orders instances within a batch, never splits one";
  const DrawBatch& boxes = l.opaque[0].mesh == Mesh::Box() ? l.opaque[0] : l.opaque[1];
  ASSERT_EQ(boxes.instanceCount, 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_FLOAT_EQ(l.instances[boxes.firstInstance + i].model[14], 3.0f * (i + 1));
}

TEST_F(RenderListTest, TransparentByQueueOrAlphaSortedFarToNear) {
  Add({0, 0, 0}, Mesh::Box());                           // opaque
  Add({0, 0, 5}, Mesh::Box(), Color(1, 1, 1, 0.5f));     // alpha below 1
  Add({0, 0, 2}, Mesh::Sphere(), Color::White(), 3000);  // transparent queue, opaque colour
  Add({0, 0, 9}, Mesh::Box(), Color(1, 1, 1, 0.5f));
  RenderList l = Build();
  ASSERT_EQ(l.opaque.size(), 1u);
  // Queue 2000 (far box at 9, then box at 5: one instanced run) before queue 3000.
  ASSERT_EQ(l.transparent.size(), 2u);
  auto z = [&](int instance) { return l.instances[instance].model[14]; };
  EXPECT_EQ(l.transparent[0].instanceCount, 2);
  EXPECT_FLOAT_EQ(z(l.transparent[0].firstInstance), 9);
  EXPECT_FLOAT_EQ(z(l.transparent[0].firstInstance + 1), 5);
  EXPECT_FLOAT_EQ(z(l.transparent[1].firstInstance), 2);
  EXPECT_EQ(l.transparent[1].renderQueue, 3000);
}

// A renderer asked to fade near the camera is drawn see-through there, and is left alone farther
// off; one that is not asked never fades however close it comes.
TEST_F(RenderListTest, ARendererSetToFadeNearTheCameraIsSeeThroughOnlyThere) {
  struct Case {
    float z;     // the box's distance in front of the camera (at z = -10)
    float fade;  // its fadeNearCamera
    float alphaMin, alphaMax;
  };
  const Case cases[] = {
      {20, 8, 1, 1},         // far: drawn as it is
      {6.5f, 8, 0.3f, 0.55f},  // inside the fade distance: partly see-through
      {2, 8, 0.15f, 0.15f},  // very close: the faint floor
      {2, 0, 1, 1},          // not asked to fade
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    MeshRenderer* r = Add({0, 0, c.z - 10}, Mesh::Box());
    r->fadeNearCamera = c.fade;
    RenderList l = Build();
    ASSERT_EQ(l.instances.size(), 1u);
    const float a = l.instances[0].color[3];
    EXPECT_GE(a, c.alphaMin - 1e-4f);
    EXPECT_LE(a, c.alphaMax + 1e-4f);
    EXPECT_EQ(l.transparent.size(), a < 1 ? 1u : 0u) << "a see-through instance is blended";
    scene->Destroy(&r->gameObject());
    scene->EndFrame();
  }
}

// A renderer set to hide near the camera is left out of the frame there, shadow and all, and is
// drawn as usual farther off; the distance is to the nearest point of its bounds.
TEST_F(RenderListTest, ARendererSetToHideNearTheCameraIsLeftOutOnlyThere) {
  GameObject* sun = scene->CreateGameObject("Sun");
  sun->transform().SetRotation(Quat::Euler(50, 30, 0));
  sun->AddComponent<Light>();
  struct Case {
    float z;     // the unit sphere's centre in front of the camera (at z = -10); its radius is 0.5
    float hide;  // its hideNearCamera
    bool drawn;
  };
  const Case cases[] = {{10, 4, true}, {4.6f, 4, true}, {4.4f, 4, false}, {1, 4, false}, {1, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    MeshRenderer* r = Add({0, 0, c.z - 10}, Mesh::Sphere());
    r->hideNearCamera = c.hide;
    RenderList l = Build();
    EXPECT_EQ(l.instances.empty(), !c.drawn);
    EXPECT_EQ(l.shadowCasters.empty(), !c.drawn) << "a hidden renderer casts no shadow either";
    scene->Destroy(&r->gameObject());
    scene->EndFrame();
  }
}

TEST_F(RenderListTest, OutOfViewAndInvisibleAreCulledButCastersKeepTheirShadow) {
  GameObject* sun = scene->CreateGameObject("Sun");
  sun->transform().SetRotation(Quat::Euler(50, 30, 0));
  sun->AddComponent<Light>();
  Add({0, 0, 0}, Mesh::Box());
  Add({0, 0, -30}, Mesh::Box());                      // behind the camera, not drawn
  MeshRenderer* noCast = Add({1, 0, 3}, Mesh::Sphere());
  noCast->castShadows = false;
  Add({0, 1, 0}, Mesh::Box(), Color(1, 1, 1, 0));     // fully clear: neither drawn nor casting
  RenderList l = Build();
  int drawn = 0, casting = 0;
  for (auto& b : l.opaque) drawn += b.instanceCount;
  for (auto& b : l.transparent) drawn += b.instanceCount;
  for (auto& b : l.shadowCasters) casting += b.instanceCount;
  EXPECT_EQ(drawn, 2);
  EXPECT_TRUE(l.shadow.enabled);
  EXPECT_EQ(casting, 1);
}

// Off to the side of the view but in the sun's reach, a body is not drawn and still lays its
// shadow into the picture.
TEST_F(RenderListTest, ACasterOutOfViewStillCastsItsShadow) {
  GameObject* sun = scene->CreateGameObject("Sun");
  sun->transform().SetRotation(Quat::Euler(50, 30, 0));
  sun->AddComponent<Light>();
  Add({8, 0, -5}, Mesh::Box());
  RenderList l = Build();
  int drawn = 0, casting = 0;
  for (auto& b : l.opaque) drawn += b.instanceCount;
  for (auto& b : l.shadowCasters) casting += b.instanceCount;
  EXPECT_EQ(drawn, 0);
  EXPECT_EQ(casting, 1);
}

TEST_F(RenderListTest, MaterialInstanceIsPerRendererAndCopiedWithTheObject) {
  auto shared = std::make_shared<Material>();
  MeshRenderer* a = Add({0, 0, 0}, Mesh::Box());
  MeshRenderer* b = Add({1, 0, 0}, Mesh::Box());
  a->sharedMaterial = shared;
  b->sharedMaterial = shared;
  a->material().color = Color::Red();
  EXPECT_EQ(shared->color, Color::White()) << "the shared material is untouched";
  EXPECT_EQ(b->drawnMaterial().color, Color::White());
  EXPECT_EQ(&a->material(), &a->material()) << "one instance, made once";

  GameObject* copy = scene->Instantiate(a->gameObject());
  auto* c = copy->GetComponent<MeshRenderer>();
  c->material().color = Color::Blue();
  EXPECT_EQ(a->drawnMaterial().color, Color::Red()) << "recolouring a copy leaves the original";
}

TEST(RenderScaleControllerTest, DropsUnderLoadAndProbesBackUpWithBackOff) {
  RenderScaleController c;
  c.targetFps = 60;
  float scale = 1;
  // Each change is given 20 frames for the average to settle before the next one.
  std::vector<int> changedAt;
  for (int i = 0; i < 400; ++i) {
    const float next = c.Update(1 / 20.0f, scale);  // far over budget
    if (next != scale) changedAt.push_back(i);
    scale = next;
  }
  EXPECT_FLOAT_EQ(scale, c.minScale);
  ASSERT_GE(changedAt.size(), 2u);
  for (size_t k = 1; k < changedAt.size(); ++k) EXPECT_EQ(changedAt[k] - changedAt[k - 1], 20) << k;

  // Frames at the vsync rate: after a calm spell it steps up again.
  for (int i = 0; i < 200; ++i) scale = c.Update(1 / 60.0f, scale);
  EXPECT_GT(scale, c.minScale);
  float probed = scale;

  // The probe proves too slow: back down, and the next probe waits longer than the first.
  int framesToDrop = 0;
  while (scale >= probed && framesToDrop < 200) {
    scale = c.Update(1 / 30.0f, scale);
    ++framesToDrop;
  }
  EXPECT_LT(scale, probed);
  int calmToProbe = 0;
  float before = scale;
  while (scale <= before && calmToProbe < 2000) {
    scale = c.Update(1 / 60.0f, scale);
    ++calmToProbe;
  }
  EXPECT_GT(calmToProbe, 200);
  EXPECT_LE(scale, c.maxScale);
}

}  // namespace
