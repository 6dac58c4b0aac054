#include "game/outcome/FinalAnimSystem.h"

#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/ecs/World.h"
#include "game/frame/GameData.h"
#include "game/frame/Services.h"
#include "game/player/Player.h"

namespace Dravent {

using engine::ecs::Inc;

namespace {
constexpr float kWinMenuDelay = 1;
constexpr float kAnimSlowdown = 1.5f;         // the win animation plays slower than the run
constexpr float kCameraSmoothness = 1;        // a slow glide to the vantage point
const engine::Vec3 kCameraAnchor{0, 2, -5};  // above and behind: the runner travels along +z
}  // namespace

void FinalAnimSystem::Run(engine::ecs::Systems& systems) {
  engine::ecs::World& world = systems.GetWorld();
  GameData& data = Shared(systems);
  auto& targets = world.GetPool<CameraTargetData>();

  for (int e : world.Filter<Inc<FinalAnimTag>>()) {
    world.DelEntity(e);
    // Only left when the zone's Win was used while the run still went on.
    for (int r : world.Filter<Inc<RunTag>>()) world.DelEntity(r);

    Timer<WinMenuTag>& timer = world.GetPool<Timer<WinMenuTag>>().Add(world.NewEntity());
    timer.delay = kWinMenuDelay;
    timer.component = WinMenuTag{};

    Player& player = *data.scene->player;
    player.animator->speed /= kAnimSlowdown;
    player.animator->SetInteger(AnimParams::win, 1);
    Services::sound.Play(SoundId::Win);

    for (int c : world.Filter<Inc<CameraTargetData>>()) {
      // The anchor never moves, so the camera comes to rest there; it lives as long as the scene.
      engine::GameObject* anchor = player.scene().CreateGameObject("CameraAnchor");
      anchor->transform().SetPosition(player.transform().position() + kCameraAnchor);
      CameraTargetData& target = targets.Get(c);
      target.smoothness = kCameraSmoothness;
      target.transform = &anchor->transform();
    }
  }
}

}  // namespace Dravent
