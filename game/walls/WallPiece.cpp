#include "game/walls/WallPiece.h"

#include "engine/core/GameObject.h"
#include "engine/ecs/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "game/frame/Components.h"
#include "game/frame/Constants.h"
#include "game/frame/Services.h"
#include "game/turrets/Bullet.h"

namespace Dravent {

void WallPiece::Init(engine::ecs::World& world, std::function<void()> progress) {
  // Armed once: a second owner or a second start-up call must not give the piece a second
  // entity (the first would be left behind, never faded).
  int e = 0;
  if (_world && _world->Unpack(_kept, &e)) return;
  _isEnable = true;
  _isCol = true;
  _world = &world;
  gameObject().tag = Constants::Tags::wall;
  distructProgress = std::move(progress);

  _entity = world.NewEntity();
  _kept = world.Pack(_entity);
  WallPieceData& data = world.GetPool<WallPieceData>().Add(_entity);
  data.triggerTime = 0;
  data.delay = delay;
  data.t = 1;
  data.renderer = gameObject().GetComponent<engine::Renderer>();
  data.rigidbody = gameObject().GetComponent<engine::Rigidbody>();
  data.collider = gameObject().GetComponent<engine::Collider>();
  if (engine::Transform* parent = transform().parent()) data.expCenter = &parent->gameObject();
  data.startVelocity = startVelocity;
  // Held in place, the piece needs no body: its collider is then a static solid, which bullets,
  // the runner's trigger and the shields meet as they met the kinematic body, while the physics
  // step no longer carries a body that never moves. The release switches the body back on.
  if (data.rigidbody) data.rigidbody->SetEnabled(false);
}

void WallPiece::DestroyPiece() {
  if (!_isEnable) return;
  _isEnable = false;
  int e = 0;
  if (!_world->Unpack(_kept, &e)) return;
  auto& active = _world->GetPool<ActiveTag>();
  if (!active.Has(e)) active.Add(e);
}

void WallPiece::Explode() {
  // Only an armed piece that has not faded away has an entity to mark.
  int e = 0;
  if (!_world || !_world->Unpack(_kept, &e)) return;
  auto& explosion = _world->GetPool<ExplosionTag>();
  if (!explosion.Has(e)) explosion.Add(e);
}

void WallPiece::OnCollisionEnter(const engine::Collision& collision) {
  if (!_isCol || !collision.gameObject || !collision.gameObject->CompareTag(Constants::Tags::bullet)) return;
  _isCol = false;
  Services::sound.Play(SoundId::PieceBreak);
  DestroyPiece();
  if (distructProgress) distructProgress();
  if (Bullet* bullet = collision.gameObject->GetComponent<Bullet>()) bullet->Delete();
}

}  // namespace Dravent
