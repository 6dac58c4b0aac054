#include <ostream>

#include "app/Startup.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/RenderBackend.h"
#include "game/frame/GameState.h"

namespace deflect {

int RunHeadless(const AppOptions& options, const Startup& startup, std::ostream& out, std::ostream& err) {
  engine::NullBackend backend;
  const float dt = static_cast<float>(options.fixedDt());
  const long frames = options.frames.value_or(0);
  engine::FrameLoop::Reset();
  long physicsSteps = 0;
  for (long frame = 0; frame < frames; ++frame) {
    FeedInput(startup, frame);
    physicsSteps += engine::FrameLoop::Frame(dt);
    // The null backend draws nothing but keeps the cameras' screen current.
    if (engine::Scene* scene = engine::SceneManager::GetActiveScene()) backend.Render(*scene, options.width, options.height);
  }
  // stdout carries the one line that scripts read; the clock goes to stderr.
  engine::Scene* scene = engine::SceneManager::GetActiveScene();
  err << "deflect: " << frames << " frames, " << engine::Time::time << " s of game time, " << physicsSteps
      << " physics steps, scene " << (scene ? "'" + scene->name() + "'" : std::string("none")) << "\n";
  out << Dravent::DescribeRun(frames) << "\n";
  return kExitOk;
}

}  // namespace deflect
