#include "game/outcome/GameOverSystem.h"

#include "engine/anim/Animator.h"
#include "engine/ecs/World.h"
#include "engine/physics/Rigidbody.h"
#include "game/frame/GameData.h"
#include "game/frame/Services.h"
#include "game/player/Player.h"
#include "game/player/PlayerController.h"
#include "game/screens/CurrentScreen.h"

namespace Dravent {

using engine::ecs::Inc;

void GameOverSystem::Run(engine::ecs::Systems& systems) {
  engine::ecs::World& world = systems.GetWorld();
  GameData& data = Shared(systems);
  auto& targets = world.GetPool<CameraTargetData>();
  Player& player = *data.scene->player;

  if (world.Count<GameOverTag>() == 0) return;
  // A level being won (its final animation asked for or under way) has its outcome: a death in
  // the same frame, or after, is no loss as well.
  const bool won = world.Count<FinalAnimTag>() > 0 || world.Count<Timer<WinMenuTag>>() > 0 ||
                   world.Count<WinMenuTag>() > 0 || CurrentScreen(*data.ui, world) == Screen::Won;
  for (int e : world.Filter<Inc<GameOverTag>>()) {
    world.DelEntity(e);
    if (won) continue;

    // Once per camera target, of which the game has one: so one lose request per death.
    for (int c : world.Filter<Inc<CameraTargetData>>()) {
      targets.Get(c).transform = &player.bones[0]->transform();
      // Deleting the turret entities takes their bursts and cool-downs with them.
      for (int t : world.Filter<Inc<TurelData>>()) world.DelEntity(t);
      world.GetPool<LooseMenuTag>().Add(world.NewEntity());
      data.ui->input->gameObject().SetActive(false);
    }

    for (int r : world.Filter<Inc<RunTag>>()) {
      world.DelEntity(r);
      player.animator->SetInteger(AnimParams::loose, 1);
      // With the run, so once: two deaths in one frame, or a wall touched after death, are one loss.
      Services::sound.Play(SoundId::Loss);
    }
  }
}

}  // namespace Dravent
