#include "game/outcome/WinColliderCheck.h"

#include <vector>

#include "engine/ecs/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "game/frame/GameData.h"
#include "game/frame/Services.h"
#include "game/player/Player.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerShields.h"
#include "game/walls/KinematicSwitcherSmall.h"
#include "game/walls/WallPiece.h"

namespace Dravent {

namespace {

constexpr float kBonusDelay = 0.5f;  // the runner runs on into the bonus area meanwhile

// The targets are no part of the course: they stay out of the scene, and of its physics, until
// the runner gets there. Then they appear and their pieces are armed (they have no wall to count
// for), so that a thrown shield can take them.
void WakeTargets(engine::Transform& targets, engine::ecs::World& world) {
  targets.gameObject().SetActive(true);
  for (KinematicSwitcherSmall* target : targets.gameObject().GetComponentsInChildren<KinematicSwitcherSmall>())
    for (auto& piece : target->rbs)
      if (piece) piece->Init(world, {});
}

}  // namespace

void WinColliderCheck::Init(engine::ecs::World& world, GameData& gameData) {
  _world = &world;
  _gameData = &gameData;
  isActive = true;
}

void WinColliderCheck::OnTriggerEnter(engine::Collider& other) {
  // Inert until Init (the first frame's physics steps run before start-up), and spent after the
  // runner's first entry: a second collider of the runner must not start a second bonus game.
  if (!isActive || !other.gameObject().CompareTag(Constants::Tags::player)) return;
  isActive = false;
  Finish();
  _gameData->ui->input->gameObject().SetActive(false);
}

void WinColliderCheck::Finish() {
  // Bindable like Win, so it may be called before start-up has wired the zone.
  if (!_world) return;
  finishFX->Play();
  Services::sound.Play(SoundId::Finish);
  if (targets) WakeTargets(*targets, *_world);
  const int e = _world->NewEntity();
  Timer<BonusGameData>& timer = _world->GetPool<Timer<BonusGameData>>().Add(e);
  timer.delay = kBonusDelay;
  BonusGameData bonus;
  // Shields lost on the way are not in the bonus game.
  bonus.shieldsCount = _gameData->scene->player->playerShields->RemainingCount();
  bonus.shieldPoses = smallGame->shieldPoses;
  bonus.isRun = true;
  timer.component = bonus;
}

void WinColliderCheck::Win() {
  // Callable from a button or an animation event before start-up has wired the zone.
  if (!_world) return;
  const int e = _world->NewEntity();
  Timer<FinalAnimTag>& timer = _world->GetPool<Timer<FinalAnimTag>>().Add(e);
  timer.delay = 0;
  timer.component = FinalAnimTag{};
  _gameData->ui->input->SetEnabled(false);
}

}  // namespace Dravent
