// Particle systems built from scene files through the type registry.
#include <gtest/gtest.h>

#include "engine/assets/SceneLoader.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/fx/FxTypes.h"
#include "engine/fx/ParticleSystem.h"

using namespace engine;

TEST(FxRegistry, SceneEffectPlaysWithItsSettingsAndCleansUp) {
  RegisterFxTypes();
  SceneLoadResult r = SceneLoader(DEFLECT_TEST_DATA).Load("burst_scene.json");
  ASSERT_TRUE(r.scene) << (r.errors.empty() ? "" : r.errors[0]);
  Scene* scene = r.scene.get();
  SceneManager::SetActiveScene(std::move(r.scene));
  FrameLoop::Reset();

  auto* ps = scene->FindByPath("Spark")->GetComponent<ParticleSystem>();
  ASSERT_TRUE(ps);
  EXPECT_EQ(ps->shape, ParticleSystem::Shape::Cone);
  Handle<GameObject> spark(&ps->gameObject());
  FrameLoop::Frame(0.125f);
  ASSERT_EQ(ps->particleCount(), 4);
  for (const Particle& p : ps->particles()) {
    EXPECT_EQ(p.color, Color(0, 1, 0));
    EXPECT_NEAR(p.velocity.Magnitude(), 2.0f, 1e-4f);
  }
  // A root effect that plays once goes away when it is done.
  for (int i = 0; i < 3; ++i) FrameLoop::Frame(0.125f);
  EXPECT_FALSE(spark);

  // Play and Stop are bound operations, so buttons and animation events can reach them.
  GameObject* other = scene->CreateGameObject("Other", &scene->CreateGameObject("Holder")->transform());
  auto* second = other->AddComponent<ParticleSystem>();
  EXPECT_TRUE(TypeRegistry::Invoke(*second, "Stop"));
  EXPECT_FALSE(second->isPlaying());
  EXPECT_TRUE(TypeRegistry::Invoke(*second, "Play"));
  EXPECT_TRUE(second->isPlaying());
  SceneManager::Shutdown();
}
