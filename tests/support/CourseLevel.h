#pragma once
// A course of the suite's data on the suite's layers, with a runner of three hit points, wired as
// start-up wires it with the game's load system in the group `init`. A subsystem fixture adds its
// own groups between LoadAndWire and the groups' Init, and destroys them in DestroyGroups.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/ecs/Systems.h"
#include "game/frame/GameLoadSystem.h"
#include "tests/support/TestLevel.h"

namespace Dravent::testing {

class CourseLevel : public TestLevel {
 protected:
  static constexpr float kDt = 0.02f;  // one physics step per frame

  void SetUp() override {
    TestLevel::SetUp();
    LoadLayers(std::string(DEFLECT_TEST_ASSETS) + "/layers.json");
    config->playerHP = 3;
  }

  void TearDown() override {
    if (init) init->Destroy();
    DestroyGroups();
    TestLevel::TearDown();
  }
  // The subsystem's own groups, destroyed after `init`.
  virtual void DestroyGroups() {}

  // Loads `file`, lets `edit` adjust it before start-up, wires it and makes `init` (not yet Init).
  void LoadAndWire(const std::string& file, const std::function<void(engine::Scene&)>& edit) {
    edit(LoadScene(file));
    Wire();
    init = NewGroup();
    init->Add(std::make_unique<GameLoadSystem>());
  }

  std::unique_ptr<engine::ecs::Systems> init;
};

}  // namespace Dravent::testing
