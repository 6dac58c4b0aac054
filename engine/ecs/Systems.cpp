/*
 * Sorts each added system into an init list, a run list or both by its dynamic type, while a third
 * list owns it; Init and Run then walk plain pointers.
 */
#include "engine/ecs/Systems.h"

#include <cassert>

namespace engine::ecs {

Systems& Systems::Add(std::unique_ptr<ISystem> system) {
  assert(system && "adding an empty system");
  if (auto* init = dynamic_cast<IInitSystem*>(system.get())) init_.push_back(init);
  if (auto* run = dynamic_cast<IRunSystem*>(system.get())) run_.push_back(run);
  all_.push_back(std::move(system));
  return *this;
}

void Systems::Init() {
  for (IInitSystem* system : init_) system->Init(*this);
}

void Systems::Run() {
  for (IRunSystem* system : run_) system->Run(*this);
}

void Systems::Destroy() {
  // These point into objects all_ owns, so they go first.
  init_.clear();
  run_.clear();
  while (!all_.empty()) all_.pop_back();
}

}  // namespace engine::ecs
