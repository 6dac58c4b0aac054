#pragma once
// A fresh active scene for each test, torn down with the scene manager so no
// object outlives its test.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/FrameLoop.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

namespace engine::test {

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneManager::Shutdown();
    SceneManager::SetActiveScene(std::make_unique<Scene>("Test"));
    FrameLoop::Reset();
  }
  void TearDown() override { SceneManager::Shutdown(); }

  Scene& scene() { return *SceneManager::GetActiveScene(); }
  // Runs n frames of dt seconds.
  static void Frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) FrameLoop::Frame(dt);
  }
};

}  // namespace engine::test
