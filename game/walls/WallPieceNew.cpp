/*
 * Turns a waiting debris piece into an entity that WallsBreakingSystem can drop, blast and fade.
 * Init closes its own gate, creates the entity with its WallPieceData, then has DestroyPiece and
 * Explode add the two tags the system queries for. Both reach the entity through _kept, so they do
 * nothing before Init or after the entity is gone.
 */
#include "game/walls/WallPieceNew.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "game/frame/Components.h"
#include "game/frame/Constants.h"

namespace Dravent {

void WallPieceNew::Init(engine::ecs::World& world) {
  if (!_isEnable) return;
  _isEnable = false;
  _world = &world;

  engine::GameObject& go = gameObject();
  // A WallPiece changes tag and layer when it starts to fade; debris does so on release.
  if (!go.CompareTag(SceneTags::untagged)) {
    go.tag = SceneTags::untagged;
    go.SetLayer(PhysicsLayers::fadingPiece);
  }

  _entity = world.NewEntity();
  _kept = world.Pack(_entity);
  WallPieceData& data = world.GetPool<WallPieceData>().Add(_entity);
  data.triggerTime = 0;
  // The piece lies for about 3 seconds, then t runs from 1 to 0 over one more; a runner closer
  // than 5 units starts the fade at once.
  data.delay = 3;
  data.t = 1;
  data.renderer = go.GetComponent<engine::Renderer>();
  data.rigidbody = go.GetComponent<engine::Rigidbody>();
  data.collider = go.GetComponent<engine::Collider>();
  if (engine::Transform* parent = transform().parent()) data.expCenter = &parent->gameObject();
  data.startVelocity = startVelocity;

  DestroyPiece();
  Explode();
}

void WallPieceNew::DestroyPiece() {
  int e = 0;
  if (!_world || !_world->Unpack(_kept, &e)) return;
  auto& active = _world->GetPool<ActiveTag>();
  if (!active.Has(e)) active.Add(e);
}

void WallPieceNew::Explode() {
  int e = 0;
  if (!_world || !_world->Unpack(_kept, &e)) return;
  auto& explosion = _world->GetPool<ExplosionTag>();
  if (!explosion.Has(e)) explosion.Add(e);
}

}  // namespace Dravent
