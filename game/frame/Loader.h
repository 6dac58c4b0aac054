#pragma once
// The loader scene's one behaviour: opens the stored level when the application starts.
#include "engine/core/Component.h"

namespace Dravent {

class Loader : public engine::BehaviourT<Loader> {
 public:
  // Reads the stored scene and level (1 and 1 when absent) and loads that scene.
  void Load();
  void Awake() override { Load(); }
};

}  // namespace Dravent
