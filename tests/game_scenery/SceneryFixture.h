#pragma once
// A course with scenery on the real templates: the test scene loaded by the real scene loader,
// wired by the real loading system, with real physics and animation, stepped at a fixed frame
// time. The runner does not run here: tests move it where they need it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/assets/SceneLoader.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ecs/Systems.h"
#include "engine/ecs/World.h"
#include "game/frame/Configuration.h"
#include "game/frame/GameData.h"
#include "game/frame/GameLoadSystem.h"
#include "game/frame/RunStats.h"
#include "game/frame/Services.h"
#include "game/player/Player.h"
#include "tests/support/CourseLevel.h"

namespace Dravent::testing {

using engine::Vec3;

class SceneryFixture : public CourseLevel {
 protected:
  // Loads the course, lets `edit` adjust it before start-up, then wires it. Nothing has had its
  // first frame yet, so start steps run in the first Frame.
  void Start(const std::function<void(engine::Scene&)>& edit = [](engine::Scene&) {}) {
    LoadAndWire("Scenery.json", edit);
    init->Init();
  }

  void Frame(int n = 1, float dt = kDt) { Step(n, dt); }

  engine::Transform& runner() { return data.scene->player->transform(); }
};

}  // namespace Dravent::testing
