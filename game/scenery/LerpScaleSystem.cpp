#include "game/scenery/LerpScaleSystem.h"

#include "engine/core/Time.h"
#include "engine/ecs/World.h"
#include "engine/math/MathUtil.h"
#include "game/frame/Components.h"

namespace Dravent {

using engine::ecs::Exc;
using engine::ecs::Inc;

void LerpScaleSystem::Run(engine::ecs::Systems& systems) {
  engine::ecs::World& world = systems.GetWorld();
  auto& tweens = world.GetPool<LerpScaleData>();
  auto& active = world.GetPool<ActiveTag>();

  // New tweens join the active filter when this pass ends, so they advance in this same run.
  for (int e : world.Filter<Inc<LerpScaleData>, Exc<ActiveTag>>()) {
    tweens.Get(e).Init();
    active.Add(e);
  }

  for (int e : world.Filter<Inc<LerpScaleData, ActiveTag>>()) {
    LerpScaleData& tween = tweens.Get(e);
    if (tween.transform && tween.time > 0) {
      tween.time -= engine::Time::deltaTime;
      const float k = engine::Clamp01(tween.GetTime());
      tween.transform->SetLocalScale(tween.scaleB + (tween.scaleA - tween.scaleB) * k);
      continue;
    }
    // Finished, created without a duration, or its object is gone: drop it without touching any
    // scale. Removing the last component deletes the entity.
    active.Del(e);
    tweens.Del(e);
  }
}

}  // namespace Dravent
