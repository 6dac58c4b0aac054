#include "game/turrets/Turel.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "game/frame/Breaking.h"
#include "game/frame/ColourSymbols.h"
#include "game/frame/Components.h"
#include "game/frame/Constants.h"
#include "game/frame/RunStats.h"
#include "game/turrets/BulletCatcher.h"
#include "game/turrets/LinePointsPosition.h"
#include "game/walls/WallPiece.h"

namespace Dravent {

void Turel::Init(engine::ecs::World& world, int id) {
  _world = &world;
  _entity = world.NewEntity();
  _kept = world.Pack(_entity);

  _catcher->turelID = id;
  _catcher->world = &world;

  for (auto& r : _colorRenderers) r->material().color = _color->color;
  _shootFX->startColor = _color->color;
  for (auto& place : _symbolPlaces) {
    const engine::Vec3 box = place->lossyScale();
    AddColourSymbol(*place, _color->symbol, {0, 0, -0.5f - 0.01f / box.z}, engine::Quat::Identity(),
                    0.8f * std::fmin(box.x, box.y), SymbolBacking::Disc);
  }

  TurelData& data = world.GetPool<TurelData>().Add(_entity);
  static_cast<TurelSettings&>(data) = *this;
  data.id = id;

  isCount = true;
  // A piece can outlive its turret (it may sit elsewhere in the scene); the handle then tests false.
  for (auto& piece : _ruins)
    piece->Init(world, [self = engine::Handle<Turel>(this)] {
      if (self) self->DistructionProgress();
    });

  auto& active = world.GetPool<ActiveTag>();
  if (!active.Has(_entity)) active.Add(_entity);
}

void Turel::DistructionProgress() {
  if (!CountBreakingHit(isCount, _pointsToBrake)) return;
  AwardBreak(*this, points, RunStats::Current().turretsBroken, SoundId::TurretBroken);
  Disactivate();
  // A piece may have faded away already; the rest are blown out from their centre.
  for (auto& piece : _ruins) {
    if (!piece) continue;
    piece->DestroyPiece();
    piece->Explode();
  }
}

void Turel::Disactivate() {
  if (_line) scene().Destroy(&_line->gameObject());
  // Before Init there is no entity; after game over the entity is gone and its id may name
  // another entity, which must keep its tags.
  int e = 0;
  if (!_world || !_world->Unpack(_kept, &e)) return;
  auto& active = _world->GetPool<ActiveTag>();
  if (active.Has(e)) active.Del(e);
}

void Turel::OnTriggerEnter(engine::Collider& other) {
  // The physics steps of a scene's first frame run before start-up, with the runner still where
  // the scene file put it rather than at the start point.
  if (!_world) return;
  if (other.gameObject().CompareTag(Constants::Tags::player)) Disactivate();
}

}  // namespace Dravent
