#pragma once
// The one object that every system of a level scene shares: the configuration and the scene's
// reference holders, and the bullets in flight. Created by EcsStartup; each reference is set once
// and never changed.
#include <vector>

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
  // Every bullet fired in this level that may still fly, oldest first: the turrets add each shot
  // and drop the bullets that are gone, so a reader tests each handle. The bot sees the bullets
  // here rather than by searching the scene every frame.
  std::vector<engine::Handle<Bullet>> bullets;
};

// The shared GameData of a system group.
inline GameData& Shared(engine::ecs::Systems& systems) { return *systems.GetShared<GameData>(); }

}  // namespace Dravent
