#pragma once
// Counts the timers of one payload kind down and adds their payloads when they run out.
#include <cmath>

#include "engine/core/Time.h"
#include "engine/ecs/Systems.h"
#include "engine/ecs/World.h"
#include "game/frame/Components.h"

namespace Dravent {

template <class T>
class TimerSystem final : public engine::ecs::IRunSystem {
 public:
  void Run(engine::ecs::Systems& systems) override {
    engine::ecs::World& world = systems.GetWorld();
    auto& timers = world.GetPool<Timer<T>>();
    auto& payloads = world.GetPool<T>();
    for (int e : world.Filter<engine::ecs::Inc<Timer<T>>>()) {
      Timer<T>& timer = timers.Get(e);
      // Tested before subtracting, so a delay of 0 fires on the first run that sees it.
      // `!(delay > 0)` also fires a NaN delay instead of keeping it forever.
      if (!(timer.delay > 0)) {
        if (timer.component && !payloads.Has(e)) {
          T value = *timer.component;  // copied out first: adding may move the timer pool's storage
          payloads.Add(e) = value;
        }
        timers.Del(e);  // an entity left with nothing is deleted
        continue;
      }
      timer.delay -= engine::Time::deltaTime;
    }
  }
};

}  // namespace Dravent
