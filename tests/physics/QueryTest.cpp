// Ray casts, the layer file, scaled and mesh shapes.
#include <cmath>

#include "PhysicsFixture.h"

namespace engine::test {
namespace {

// Layers is state shared by the whole process, so the names and collision matrix loaded here last
// until the fixture's TearDown resets them.
TEST_F(PhysicsTest, LayerFileNamesTheGameLayers) {
  std::string error;
  ASSERT_TRUE(Layers::Load(DEFLECT_TEST_ASSETS "/layers.json", &error)) << error;
  EXPECT_EQ(Layers::NameToLayer("Default"), 0);
  EXPECT_EQ(Layers::NameToLayer("Ignore Raycast"), 2);
  EXPECT_EQ(Layers::NameToLayer("Debris"), 11);
  // A mask holds one bit per layer: 4096 is 1 << 12, which also pins Shield to layer 12, the
  // number the Collides checks below rely on.
  EXPECT_EQ(Layers::GetMask({"Shield"}), 4096u);
  EXPECT_EQ(Layers::NameToLayer("ThrownShield"), 13);
  EXPECT_EQ(Layers::NameToLayer("Input"), 8);
  EXPECT_TRUE(Layers::Collides(0, 12));  // bullets reach shields
  EXPECT_TRUE(Layers::Collides(11, 0));  // fading pieces still lie on the ground
  EXPECT_FALSE(Layers::Collides(11, 12));
  EXPECT_FALSE(Layers::Collides(12, 13));
  EXPECT_FALSE(Layers::Collides(8, 0));  // the input plane only answers ray casts
  EXPECT_FALSE(Layers::Collides(8, 8));
}

TEST_F(PhysicsTest, RaycastReturnsNearestHitWithinMaskLengthAndTriggerChoice) {
  GameObject* nearBox = Object("Near", {0, 0, 5});
  Box(nearBox);
  GameObject* farBox = Object("Far", {0, 0, 10});
  // Only this box is put on layer 12, so a mask of 1 << 12 passes both the zone and the near box.
  farBox->SetLayer(12);
  Box(farBox);
  GameObject* zone = Object("Zone", {0, 0, 2});
  Box(zone, {1, 1, 1}, true);
  struct Case {
    const char* name;
    float maxDistance;
    uint32_t mask;
    QueryTriggers triggers;
    const GameObject* expected;
    float distance;
  };
  // Distances run to the face turned towards the ray, centre minus half an edge: 5 - 0.5 = 4.5. A
  // limit of 4.4 therefore ends just short of it and 4.6 just reaches it. A null expected object
  // means a miss, and its distance is not read.
  const Case cases[] = {
      {"nearest solid", INFINITY, 0xFFFFFFFFu, QueryTriggers::Ignore, nearBox, 4.5f},
      {"triggers when asked", INFINITY, 0xFFFFFFFFu, QueryTriggers::Collide, zone, 1.5f},
      {"mask skips the near box", INFINITY, 1u << 12, QueryTriggers::Ignore, farBox, 9.5f},
      {"too short", 4.4f, 0xFFFFFFFFu, QueryTriggers::Ignore, nullptr, 0},
      {"just long enough", 4.6f, 0xFFFFFFFFu, QueryTriggers::Ignore, nearBox, 4.5f},
      {"mask of an empty layer", INFINITY, 1u << 5, QueryTriggers::Collide, nullptr, 0},
  };
  {
    // The box around the origin is not reported, so the ray goes on to the far face at 9.5, which
    // is 9.5 - 5 = 4.5 away.
    SCOPED_TRACE("starting inside the near box");
    RaycastHit inside;
    ASSERT_TRUE(Physics::Raycast(*scene, {0, 0, 5}, {0, 0, 1}, inside));
    EXPECT_EQ(inside.gameObject, farBox);
    EXPECT_NEAR(inside.distance, 4.5f, 1e-3f);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    // The direction has length 2 on purpose of the check: distances must come back in world units,
    // 4.5 and not 2.25.
    bool got = Physics::Raycast(*scene, {0, 0, 0}, {0, 0, 2}, hit, c.maxDistance, c.mask, c.triggers);
    ASSERT_EQ(got, c.expected != nullptr);
    // On a miss the expected object is null, so the checks below must not run.
    if (!got) continue;
    EXPECT_EQ(hit.gameObject, c.expected);
    EXPECT_EQ(hit.collider, c.expected->GetComponent<Collider>());
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    // The ray starts at the origin and runs along z, so the hit's z equals its distance.
    EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
  }
}

TEST_F(PhysicsTest, RaycastSeesMovesScalesAndChildCollidersWithoutAStep) {
  GameObject* plane = Object("Plane", {0, 0, 5});
  Box(plane, {10, 10, 1});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(*scene, {0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  // Moved and scaled by game code in the same frame.
  plane->transform().SetPosition({0, 0, 8});
  // Both changes must count: 8 - 3 / 2 = 6.5. The move alone would give 7.5, the scale alone 3.5.
  plane->transform().SetLocalScale({1, 1, 3});
  ASSERT_TRUE(Physics::Raycast(*scene, {0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);

  // A collider on a child of a body is reported as itself, with its own object.
  GameObject* body = Object("Body", {3, 0, 0});
  Body(body, true);
  Ball(body, 0.5f);
  // The arm has no Rigidbody of its own. Its box spans y 1.5 to 2.5, so the ray from above meets
  // it before the ball, and the level ray at y 0 passes beneath it.
  GameObject* arm = scene->CreateGameObject("Arm", &body->transform());
  arm->transform().SetLocalPosition({0, 2, 0});
  BoxCollider* armBox = Box(arm);
  ASSERT_TRUE(Physics::Raycast(*scene, {3, 10, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider, armBox);
  EXPECT_EQ(hit.gameObject, arm);
  EXPECT_NEAR(hit.point.y, 2.5f, 1e-3f);
  ASSERT_TRUE(Physics::Raycast(*scene, {3, 0, -10}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject, body);
  EXPECT_NEAR(hit.point.z, -0.5f, 1e-3f);
}

TEST_F(PhysicsTest, MeshCollidersUseExactTrianglesWhenStaticAndHullsOnBodies) {
  // A cube of edge 2 as a triangle list, with one broken triangle that must be skipped safely.
  std::vector<Vec3> v;
  // The three low bits of i pick the signs of x, y and z: corner 5 is (1, -1, 1).
  for (int i = 0; i < 8; ++i) v.push_back({i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f});
  // The last triple is the broken one: index 99 lies past the eight corners.
  std::vector<uint32_t> tris = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1, 2, 3, 7,
                                2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3, 99, 0, 1};
  GameObject* rock = Object("Rock", {0, 0, 0});
  auto* exact = rock->AddComponent<MeshCollider>();
  exact->SetMesh(v, tris);
  GameObject* moving = Object("Moving", {10, 0, 0});
  Body(moving, true);
  auto* hull = moving->AddComponent<MeshCollider>();
  auto mesh = std::make_shared<Mesh>();
  mesh->positions = v;
  mesh->indices = tris;
  hull->mesh = mesh;
  RaycastHit a, b;
  // At x 0.3, z 0.2 the ray lands inside one triangle, off the diagonal x = z shared by the two on
  // top.
  ASSERT_TRUE(Physics::Raycast(*scene, {0.3f, 10, 0.2f}, {0, -1, 0}, a));
  ASSERT_TRUE(Physics::Raycast(*scene, {10.3f, 10, 0.2f}, {0, -1, 0}, b));
  EXPECT_EQ(a.collider, exact);
  EXPECT_EQ(b.collider, hull);
  EXPECT_NEAR(a.point.y, 1, 1e-3f);
  EXPECT_NEAR(b.point.y, 1, 0.02f);  // a hull carries a small margin
  EXPECT_NEAR(a.normal.y, 1, 1e-3f);

  // A body falls onto the static mesh and stays on top of it.
  GameObject* box = Object("Box", {0.1f, 4, 0.1f});
  Body(box, false, true);
  Box(box, {0.3f, 0.3f, 0.3f});
  // The box drops 2.85 before touching, about 0.76 s of the 2 s simulated, and the rest is for
  // settling. Its centre then lies at 1 + 0.15 = 1.15.
  Steps(100);
  EXPECT_NEAR(box->transform().position().y, 1.15f, 0.05f);
}

}  // namespace
}  // namespace engine::test
