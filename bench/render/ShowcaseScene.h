#pragma once
// A stretch of course as a level shows it: ground, walls of blocks, turrets,
// the runner with a ring of coloured shields, aim lines, a burst of particles
// and the play screen's text, for benchmarks and the showcase picture.
#include "engine/core/Scene.h"

namespace bench {

struct SceneSize {
  int meshes = 300;
  int lines = 20;
  int particles = 500;
  bool canvas = true;
};

// Builds the scene into s (camera tagged MainCamera, sun, settings, canvas).
void BuildCourse(engine::Scene& s, const SceneSize& size);

}  // namespace bench
