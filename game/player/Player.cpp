#include "game/player/Player.h"

#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/ecs/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "game/frame/GameData.h"
#include "game/frame/RunStats.h"
#include "game/frame/Services.h"
#include "game/player/PlayerShields.h"
#include "game/screens/PlayMenu.h"

namespace Dravent {

void Player::Init(engine::ecs::World& world, GameData& gameData) {
  _world = &world;
  _gameData = &gameData;
  hp = gameData.config->playerHP;
  // A scene without a start point still loads; the runner then starts where the scene put it.
  if (engine::GameObject* start = scene().FindWithTag(SceneTags::respawn))
    transform().SetPosition(start->transform().position());
  playerShields->Init(world);
}

void Player::OnTriggerEnter(engine::Collider& other) {
  // The physics steps of a scene's first frame run before start-up: until Init has given the
  // runner its world and moved it to the start, it touches things only where the scene file put
  // it, and has nowhere to report a hit or a death.
  if (!_world) return;
  engine::GameObject& go = other.gameObject();
  if (go.CompareTag(Constants::Tags::wall)) {
    Die({0, 1, -5});
  } else if (go.CompareTag(Constants::Tags::bullet)) {
    lastBullet = go.transform().forward();
    scene().Destroy(&go);
    // Bullets still in the air when the runner fell hit the body: the loss is heard, not them.
    if (!isDead) {
      RunStats::Current().bulletsHitRunner += 1;
      Services::sound.Play(SoundId::HitRunner);
    }
    Damage();
  } else if (go.CompareTag(SceneTags::finish)) {
    speedMult = 2;
    animator->speed *= 1.5f;
  }
}

void Player::Damage() {
  // The play screen slot holds any screen panel; only a PlayMenu has the red flash.
  if (auto* playMenu = dynamic_cast<PlayMenu*>(_gameData->ui->playMenu.Get())) playMenu->ShowRedScreen();
  _gameData->cam->camAnim->Play(AnimParams::shake);
  bloodFX->Play();
  hp -= 1;
  if (hp == 0) Die(engine::Vec3{0, 1, 0} + lastBullet * 5.0f);
}

void Player::Die(engine::Vec3 velocity) {
  isDead = true;
  _world->GetPool<GameOverTag>().Add(_world->NewEntity());
  animator->SetEnabled(false);
  for (auto& bone : bones) {
    bone->SetKinematic(false);
    bone->SetUseGravity(true);
    bone->SetVelocity(velocity);
  }
  playerShields->Die(velocity);
}

void Player::ShowLine(engine::Color color) {
  sgline->startColor = color;
  sgline->endColor = color;
  sgline->transform().parent()->gameObject().SetActive(true);
}

void Player::HideLine() { sgline->transform().parent()->gameObject().SetActive(false); }

}  // namespace Dravent
