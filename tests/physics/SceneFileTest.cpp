// Physics components built from a scene file through the type registry.
#include "PhysicsFixture.h"
#include "engine/assets/SceneLoader.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine::test {
namespace {

TEST(PhysicsSceneFile, BodiesCollidersAndSpringsLoadAndSimulate) {
  RegisterPhysicsTypes();
  SceneLoadResult r = SceneLoader(DEFLECT_TEST_DATA).Load("Birds.json");
  ASSERT_TRUE(r.scene) << (r.errors.empty() ? "" : r.errors[0]);
  Scene* s = r.scene.get();
  SceneManager::SetActiveScene(std::move(r.scene));
  FrameLoop::Reset();

  GameObject* stone = s->FindByPath("Stone");
  GameObject* bird = s->FindByPath("Bird");
  auto* joint = bird->GetComponent<SpringJoint>();
  ASSERT_NE(joint, nullptr);
  EXPECT_EQ(joint->connectedBody.Get(), s->FindByPath("Anchor")->GetComponent<Rigidbody>());
  EXPECT_FLOAT_EQ(stone->GetComponent<Rigidbody>()->mass, 2);

  for (int i = 0; i < 150; ++i) FrameLoop::Frame(Time::fixedDeltaTime);
  // The scaled sphere (radius 1 at scale 0.5) rests on the ground; the bird hangs near its place.
  EXPECT_NEAR(stone->transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(bird->transform().position().x, 6, 0.3f);
  EXPECT_GT(bird->transform().position().y, 4);
  EXPECT_LT(bird->transform().position().y, 5);  // sagging a little under gravity
  SceneManager::Shutdown();
}

}  // namespace
}  // namespace engine::test
