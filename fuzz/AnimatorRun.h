#pragma once
// Plays a controller on an object whose children are named by its clips' track paths, turning
// every parameter and jumping to every state on the way, so that each state, transition and
// event of a fuzzed file is reached. A hang or an overflow in the animator shows here.
#include <memory>
#include <sstream>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace fuzz {

// Children made for track paths, at most: a clip may name thousands.
inline constexpr int kMaxTrackObjects = 64;

inline void PlayController(const std::shared_ptr<const engine::AnimatorController>& controller, int frames) {
  engine::Animator::eventHandler = [](engine::GameObject&, const std::string&, const engine::AnimationEventArg&) {
    return true;
  };
  auto scene = std::make_unique<engine::Scene>();
  engine::GameObject* root = scene->CreateGameObject("Root");
  int made = 0;
  for (const auto& state : controller->states) {
    if (!state.clip) continue;
    for (const auto& track : state.clip->tracks) {
      engine::Transform* parent = &root->transform();
      std::stringstream parts(track.path);
      std::string part;
      while (made < kMaxTrackObjects && std::getline(parts, part, '/')) {
        parent = &scene->CreateGameObject(part, parent)->transform();
        ++made;
      }
    }
  }
  engine::Animator* animator = root->AddComponent<engine::Animator>();
  animator->controller = controller;
  engine::SceneManager::SetActiveScene(std::move(scene));
  engine::FrameLoop::Reset();
  for (int frame = 0; frame < frames; ++frame) {
    if (frame % 15 == 0) {
      const int step = frame / 15;
      for (const auto& p : controller->parameters) {
        if (p.type == engine::AnimatorParameter::Type::Int) animator->SetInteger(p.name, step % 3 - 1);
        else animator->SetBool(p.name, step % 2 == 1);
      }
    }
    if (frame % 40 == 39 && !controller->states.empty())
      animator->Play(controller->states[(frame / 40) % controller->states.size()].name);
    engine::FrameLoop::Frame(1.0f / 60.0f);
    (void)animator->normalizedTime();
  }
  engine::SceneManager::Shutdown();
  engine::Animator::eventHandler = nullptr;
}

}  // namespace fuzz
