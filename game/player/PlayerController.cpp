#include "game/player/PlayerController.h"

#include <cmath>

#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game/frame/Components.h"
#include "game/frame/Constants.h"

namespace Dravent {

using engine::Input;

void PlayerController::Init(engine::ecs::World& world) {
  _world = &world;
  layerInput = static_cast<int>(engine::Layers::GetMask({PhysicsLayers::input}));
  transformAim = &scene().CreateGameObject("uiTransform")->transform();
  world.GetPool<InputInfoData>().Add(world.NewEntity()).input = transformAim;

  const float w = static_cast<float>(Input::screenWidth());
  const float h = static_cast<float>(Input::screenHeight());
  ray1 = uiCam->ScreenPointToRay({w, h, 0});
  if (engine::Physics::Raycast(scene(), ray1.origin, ray1.direction, hit1, INFINITY,
                               static_cast<uint32_t>(layerInput), engine::QueryTriggers::Collide)) {
    // A hit exactly 5 units from the origin would give an infinite scale and throw the aim
    // object to infinity on the first drag; treat it like a miss.
    const float d = hit1.point.Magnitude() - 5.0f;
    if (std::fabs(d) > 1e-6f) mult = 10000.0f / d;
  }
}

void PlayerController::Update() {
  // A controller that start-up never initialised (one the scene's screens do not name) has no aim
  // object and no world to mark presses in.
  if (!_world) return;
  if (Input::GetMouseButtonDown(0) && canInput) {
    ray1 = uiCam->ScreenPointToRay(Input::mousePosition());
    isTouching = true;
    const engine::Vec3 o = ray1.origin;
    const engine::Vec3 a = transformAim->position();
    deltaY = o.y * mult - a.y;
    deltaX = o.x * mult - a.x;
    Rotate();
  }
  if (isTouching && canInput) {
    ray2 = uiCam->ScreenPointToRay(Input::mousePosition());
    const engine::Vec3 o = ray2.origin;
    newY = o.y * mult - deltaY;
    newX = o.x * mult - deltaX;
    transformAim->SetPosition({newX, newY, o.z});
  }
  if (Input::GetMouseButtonUp(0) && isTouching) {
    isTouching = false;
    Stop();
  }
}

void PlayerController::Rotate() {
  // A release missed while the controller was off leaves the old press alive; a new press
  // replaces it, or it would keep feeding the ring for the rest of the level.
  Stop();
  if (!isMainGame) return;
  const int e = _world->NewEntity();
  _world->GetPool<RotateShieldsData>().Add(e).startPoint = transformAim->position();
  entity = _world->Pack(e);
}

void PlayerController::Stop() {
  _world->DelEntity(entity);
  entity = {};
}

}  // namespace Dravent
