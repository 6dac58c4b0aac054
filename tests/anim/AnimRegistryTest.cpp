// Animators built from scene files, with events delivered through the type registry.
#include <gtest/gtest.h>

#include "engine/anim/AnimTypes.h"
#include "engine/anim/Animator.h"
#include "engine/assets/SceneLoader.h"
#include "engine/assets/TypeRegistry.h"

using namespace engine;

namespace {

// The behaviour that the runner's throw events call, as the game's hand relay does.
struct Hand : BehaviourT<Hand> {
  std::vector<std::string> calls;
  void Charge() { calls.push_back("Charge"); }
  // Clears the parameter that the test sets to start the throw; left true, it could start a second
  // throw and add further calls to the list.
  void Drop() {
    calls.push_back("Drop");
    gameObject().GetComponent<Animator>()->SetBool("Drop", false);
  }
};

class AnimRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAnimTypes();
    // The operation names are the strings that animation events call, so they must be registered
    // before a scene that uses them is loaded.
    TypeRegistry::Register<Hand>("Hand").Operation("Charge", &Hand::Charge).Operation("Drop", &Hand::Drop);
  }
  void TearDown() override {
    SceneManager::Shutdown();
    // The handler is static and would otherwise carry over into the next test.
    Animator::eventHandler = nullptr;
  }
};


TEST_F(AnimRegistryTest, SceneAnimatorRaisesEventsOnTheBoundOperations) {
  SceneLoadResult r = SceneLoader(DEFLECT_TEST_DATA).Load("runner_scene.json");
  ASSERT_TRUE(r.scene) << (r.errors.empty() ? "" : r.errors[0]);
  // Taken before the move below, which leaves r.scene empty; the scene manager then owns the
  // scene.
  Scene* scene = r.scene.get();
  SceneManager::SetActiveScene(std::move(r.scene));
  FrameLoop::Reset();

  GameObject* runner = scene->FindByPath("Runner");
  auto* anim = runner->GetComponent<Animator>();
  auto* hand = runner->GetComponent<Hand>();
  ASSERT_TRUE(anim && hand);
  EXPECT_EQ(anim->speed, 2.0f);
  EXPECT_EQ(anim->currentStateName(), "Idle");

  anim->SetBool("Drop", true);
  // Each frame advances the clip by 0.125 * 2 = 0.25 s, so the throw takes four frames and the
  // rest cover entering it and returning to Idle.
  for (int i = 0; i < 8; ++i) FrameLoop::Frame(0.125f);  // the 1 s throw at speed 2
  EXPECT_EQ(hand->calls, std::vector<std::string>({"Charge", "Drop"}));
  EXPECT_EQ(anim->currentStateName(), "Idle");

  // Animator::Play is bound too, for buttons and events to call by name.
  EXPECT_TRUE(TypeRegistry::Invoke(*anim, "Play", Argument{std::string("Win")}));
  EXPECT_EQ(anim->currentStateName(), "Win");
}

TEST_F(AnimRegistryTest, BrokenControllerStopsTheSceneWithItsFileAndField) {
  SceneLoadResult r = SceneLoader(DEFLECT_TEST_DATA).Load("broken_scene.json");
  EXPECT_FALSE(r.scene);
  ASSERT_FALSE(r.errors.empty());
  const std::string& e = r.errors[0];
  EXPECT_NE(e.find("broken_controller.json: states[0].clip: no clip named \"Idel\""), std::string::npos) << e;
  EXPECT_NE(e.find("controller"), std::string::npos) << e;
  // First and last positions agree only when the name occurs once; the first check above has
  // already shown that it is present.
  EXPECT_EQ(e.find("broken_controller.json"), e.rfind("broken_controller.json")) << "the file is named once\n" << e;
}

}  // namespace
