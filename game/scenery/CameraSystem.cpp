/*
 * Creates a follow-target record at start and moves the camera rig towards it every frame. Run
 * reads the record afresh each time, so changing its transform or smoothness redirects the camera
 * without touching this system. With no record, the rig stays put.
 */
#include "game/scenery/CameraSystem.h"

#include "engine/core/Time.h"
#include "engine/ecs/World.h"
#include "engine/math/MathUtil.h"
#include "game/frame/GameData.h"
#include "game/player/Player.h"

namespace Dravent {

using engine::ecs::Inc;

void CameraSystem::Init(engine::ecs::Systems& systems) {
  engine::ecs::World& world = systems.GetWorld();
  GameData& data = Shared(systems);
  CameraTargetData& target = world.GetPool<CameraTargetData>().Add(world.NewEntity());
  target.transform = &data.scene->player->transform();
  target.smoothness = data.config->cameraFollowSmoothness;
}

void CameraSystem::Run(engine::ecs::Systems& systems) {
  engine::ecs::World& world = systems.GetWorld();
  GameData& data = Shared(systems);
  engine::Transform& rig = data.cam->transform();
  auto& targets = world.GetPool<CameraTargetData>();

  for (int e : world.Filter<Inc<CameraTargetData>>()) {
    const CameraTargetData& target = targets.Get(e);
    // A target whose object was destroyed leaves the rig where it is until someone retargets it.
    if (!target.transform) continue;
    // A target at (0, 0, 10) with an offset of (0, 5, -8) gives the goal (0, 5, 2). The offset is
    // read from the config every frame, the smoothing time only in Init.
    const engine::Vec3 goal = target.transform->position() + data.config->cameraOffset;
    rig.SetPosition(engine::SmoothDamp(rig.position(), goal, currentVelocity, target.smoothness,
                                       engine::Time::deltaTime));
  }
}

}  // namespace Dravent
