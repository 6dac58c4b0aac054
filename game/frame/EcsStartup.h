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

// What a started behaviour builds for itself: a copy starts empty, so that a template copy takes
// every field set in the scene (copied by default, a new field included) and builds its own.
template <class T>
class BuiltAtStart : public std::unique_ptr<T> {
 public:
  using std::unique_ptr<T>::unique_ptr;
  using std::unique_ptr<T>::operator=;
  BuiltAtStart() = default;
  BuiltAtStart(const BuiltAtStart&) noexcept {}
  BuiltAtStart& operator=(const BuiltAtStart&) noexcept {
    this->reset();
    return *this;
  }
  BuiltAtStart(BuiltAtStart&&) noexcept = default;
  BuiltAtStart& operator=(BuiltAtStart&&) noexcept = default;
};

class EcsStartup : public engine::BehaviourT<EcsStartup> {
 public:
  EcsStartup() = default;
  EcsStartup(const EcsStartup&) = default;
  ~EcsStartup() override;

  BuiltAtStart<engine::ecs::World> ecsWorld;
  BuiltAtStart<engine::ecs::Systems> initSystems;
  BuiltAtStart<engine::ecs::Systems> updateSystems;
  BuiltAtStart<engine::ecs::Systems> lateUpdateSystems;
  BuiltAtStart<engine::ecs::Systems> fixedUpdateSystems;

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
  BuiltAtStart<GameData> gameData_;
};

}  // namespace Dravent
