#pragma once
// The one object that every system of a level scene shares: the configuration and the scene's
// reference holders. Created by EcsStartup; each reference is set once and never changed.
#include "engine/ecs/Systems.h"
#include "engine/ecs/World.h"
#include "game/frame/Components.h"
#include "game/frame/Configuration.h"
#include "game/frame/Constants.h"
#include "game/frame/SceneObjects.h"

namespace Dravent {

class Analytics;  // game/frame/Analytics.h

struct GameData {
  ConfigurationRef config;
  engine::Handle<CameraController> cam;
  engine::Handle<UIObjects> ui;
  engine::Handle<Analytics> analytics;
  engine::Handle<SceneObjects> scene;
};

// The shared GameData of a system group.
inline GameData& Shared(engine::ecs::Systems& systems) { return *systems.GetShared<GameData>(); }

}  // namespace Dravent
