#pragma once
// The root of the game's logic in a level scene: builds the entity world, the shared GameData and
// the four system groups when the scene starts, drives one group from each engine phase, and
// tears everything down with the scene.
#include <memory>

#include "engine/core/Component.h"
#include "engine/ecs/Systems.h"
#include "engine/ecs/World.h"
#include "game/frame/GameData.h"

namespace Dravent {

class EcsStartup : public engine::BehaviourT<EcsStartup> {
 public:
  EcsStartup() = default;
  // A copy (template instance) takes the scene references only; it builds its own world.
  EcsStartup(const EcsStartup& o)
      : engine::BehaviourT<EcsStartup>(o), m_config(o.m_config), _camera(o._camera), _ui(o._ui), _scene(o._scene),
        _analytics(o._analytics) {}
  ~EcsStartup() override;

  std::unique_ptr<engine::ecs::World> ecsWorld;
  std::unique_ptr<engine::ecs::Systems> initSystems;
  std::unique_ptr<engine::ecs::Systems> updateSystems;
  std::unique_ptr<engine::ecs::Systems> lateUpdateSystems;
  std::unique_ptr<engine::ecs::Systems> fixedUpdateSystems;

  // Set in the scene; every level scene sets all five.
  ConfigurationRef m_config;
  engine::Handle<CameraController> _camera;
  engine::Handle<UIObjects> _ui;
  engine::Handle<SceneObjects> _scene;
  engine::Handle<Analytics> _analytics;

  // The shared object of the four groups, or nullptr before start-up.
  GameData* gameData() const { return gameData_.get(); }

  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  void Teardown();
  std::unique_ptr<GameData> gameData_;
};

}  // namespace Dravent
