// Screen panels: shown and hidden at once or by a linear fade, one frame step at a time.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/ui/CanvasGroup.h"
#include "game/frame/RunningGame.h"
#include "game/screens/UIController.h"

namespace Dravent {
namespace {

constexpr float kDt = 1.0f / 50.0f;

// A panel as scenes build it: a canvas group on the panel, its container as first child.
class FadeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunningGame::Reset();
    auto s = std::make_unique<engine::Scene>();
    auto* go = s->CreateGameObject("Panel");
    group = go->AddComponent<engine::CanvasGroup>();
    container = s->CreateGameObject("Container", &go->transform());
    panel = go->AddComponent<UIController>();
    engine::SceneManager::SetActiveScene(std::move(s));
  }
  void TearDown() override { RunningGame::Reset(); }
  void Frame() { engine::FrameLoop::Frame(kDt); }
  void Hide() {
    panel->Show(false, 0);
    ASSERT_FALSE(container->activeSelf());
  }

  engine::CanvasGroup* group = nullptr;
  engine::GameObject* container = nullptr;
  UIController* panel = nullptr;
};

TEST_F(FadeTest, CreationFindsTheCanvasGroupAndTheFirstChild) {
  EXPECT_EQ(panel->_canvas.Get(), group);
  EXPECT_EQ(panel->_container.Get(), container);
}

TEST_F(FadeTest, ShowAtOnceSetsAlphaInteractivityAndContainer) {
  for (float fade : {0.0f, -1.0f}) {  // a negative time acts like 0
    panel->Show(true, fade);
    EXPECT_EQ(group->alpha, 1.0f);
    EXPECT_TRUE(group->interactable);
    EXPECT_TRUE(container->activeSelf());
    panel->Show(false, fade);
    EXPECT_EQ(group->alpha, 0.0f);
    EXPECT_FALSE(group->interactable);
    EXPECT_FALSE(container->activeSelf());
  }
}

TEST_F(FadeTest, FadeInRampsOneStepPerFrameAndKeepsItsLastValue) {
  Hide();
  panel->Show(true, 0.5f);
  // The first step runs inside Show.
  EXPECT_EQ(group->alpha, 0.0f);
  EXPECT_TRUE(group->interactable);
  EXPECT_TRUE(container->activeSelf());
  std::vector<float> alphas;
  for (int i = 0; i < 30; ++i) {
    Frame();
    alphas.push_back(group->alpha);
  }
  for (int i = 0; i < 24; ++i) EXPECT_NEAR(alphas[i], 0.04f * (i + 1), 1e-4f) << "frame " << i + 1;
  // The fade ends in the first frame whose sum exceeds 1 (the 25th or 26th, as float sums
  // round); the last written alpha, 1 or one step below, is kept and not rounded up.
  const float last = alphas[29];
  EXPECT_GE(last, 0.96f - 1e-4f);
  EXPECT_LE(last, 1.0f);
  for (int i = 25; i < 30; ++i) EXPECT_EQ(alphas[i], last);
}

TEST_F(FadeTest, FadeOutOfAHiddenPanelFirstShowsItFully) {
  Hide();
  panel->Show(false, 1);
  EXPECT_EQ(group->alpha, 1.0f);
  EXPECT_TRUE(container->activeSelf());
  EXPECT_FALSE(group->interactable) << "interactivity goes at the start of a fade-out";
  int frames = 0;
  float alphaWhenHidden = -1;
  while (container->activeSelf() && frames < 100) {
    Frame();
    ++frames;
    if (!container->activeSelf()) alphaWhenHidden = group->alpha;
  }
  // Below 0.05 at 50 fps over 1 s: 1 - 0.02 * 48 = 0.04, in the 48th frame (rounding: 47-48).
  EXPECT_GE(frames, 47);
  EXPECT_LE(frames, 48);
  EXPECT_LT(alphaWhenHidden, 0.05f);
  EXPECT_GT(alphaWhenHidden, 0.0f);
}

TEST_F(FadeTest, ALaterShowWinsOverAFadeInProgress) {
  Hide();
  panel->Show(false, 1);
  for (int i = 0; i < 10; ++i) Frame();
  panel->Show(true, 0);
  Frame();
  EXPECT_EQ(group->alpha, 1.0f) << "the fade-out stopped";
  EXPECT_TRUE(container->activeSelf());

  panel->Show(true, 0.5f);
  for (int i = 0; i < 5; ++i) Frame();
  panel->Show(false, 0);
  Frame();
  EXPECT_EQ(group->alpha, 0.0f) << "the fade-in stopped";
  EXPECT_FALSE(container->activeSelf());

  // A second fade-in restarts from 0.
  panel->Show(true, 0.5f);
  for (int i = 0; i < 5; ++i) Frame();
  panel->Show(true, 0.5f);
  EXPECT_EQ(group->alpha, 0.0f);
  Frame();
  EXPECT_NEAR(group->alpha, 0.04f, 1e-4f);
}

TEST_F(FadeTest, PanelWithoutCanvasGroupOrContainerIgnoresShow) {
  auto* bare = engine::SceneManager::GetActiveScene()->CreateGameObject("Bare")->AddComponent<UIController>();
  bare->Show(true, 0.5f);
  bare->Show(false, 0);
  Frame();
  EXPECT_FALSE(bare->_canvas);
  EXPECT_FALSE(bare->_container);
}

}  // namespace
}  // namespace Dravent
