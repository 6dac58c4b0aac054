#pragma once
// One-finger steering: the pointer's movement drives an invisible aim object ("uiTransform"),
// and each press is marked with a RotateShieldsData entity that lives while the finger is down.
#include "engine/core/Component.h"
#include "engine/ecs/World.h"
#include "engine/math/Ray.h"
#include "engine/physics/Physics.h"

namespace engine {
class Camera;
}

namespace Dravent {

class PlayerController : public engine::BehaviourT<PlayerController> {
 public:
  bool canInput = false;               // presses and drags are read only when true; releases always
  engine::Handle<engine::Camera> uiCam;  // orthographic: only ray origins are used
  engine::Ray ray1;                    // through the top-right corner at Init, then through the latest press
  engine::Ray ray2;                    // through the pointer in the latest drag frame
  engine::RaycastHit hit1;             // the Init ray cast against the "Input" layer
  engine::Handle<engine::Transform> transformAim;
  int layerInput = 0;                  // mask of the "Input" layer
  float newX = 0, newY = 0;            // aim position of the latest drag frame
  float deltaY = 0, deltaX = 0;        // fixed at the press so the aim does not jump
  bool isTouching = false;
  float mult = 0;                      // camera units to aim units; 0 when the Init ray missed
  engine::ecs::World* _world = nullptr;
  // The press entity, kept with its generation: the bonus game deletes press entities itself
  // and ids are reused, so the release must not delete whatever the id names by then.
  engine::ecs::PackedEntity entity;
  bool isMainGame = true;              // when false a press moves the aim but marks nothing

  // Creates the aim object and its InputInfoData entity and measures the aim scale.
  void Init(engine::ecs::World& world);
  // Press, drag and release, in that order.
  void Update() override;

 private:
  // Marks a press with a new RotateShieldsData entity (main game only).
  void Rotate();
  // Deletes the press entity if it is still the one made at the press.
  void Stop();
};

}  // namespace Dravent
