// Scene names and scene-set fields of the turrets, bullets and their helpers.
#include "game/turrets/TurretTypes.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"
#include "game/frame/LoadChecks.h"
#include "game/player/SpineRotate.h"
#include "game/turrets/Bullet.h"
#include "game/turrets/BulletCatcher.h"
#include "game/turrets/LinePointsPosition.h"
#include "game/turrets/PlayParticles.h"
#include "game/turrets/Target.h"
#include "game/turrets/Turel.h"
#include "game/turrets/TurelMan.h"
#include "game/walls/WallPiece.h"

namespace Dravent {

using engine::LoadContext;
using engine::TypeRegistry;

namespace {

// Every shot copies the template and sets up the Bullet on its root.
void CheckAmmo(const engine::Handle<engine::GameObject>& ammo, const engine::FieldReport& r) {
  if (!ammo) return;
  if (const Bullet* b = ammo->GetComponent<Bullet>(); !b) r.Error("must carry a Bullet on its root object");
  else if (!b->rb || !b->rend) r.context.Error("the Bullet of '_ammo' needs its 'rb' and 'rend'");
}

// The line is drawn from the anchor to its first child, through world-space points.
void CheckLineEnd(const engine::Handle<engine::Transform>& end, const engine::FieldReport& r) {
  if (end && end->childCount() == 0) r.Error("needs a first child, which marks the line's far end");
}
void CheckLineWorldSpace(const engine::Handle<engine::LineRenderer>& line, const engine::FieldReport& r) {
  if (line && !line->useWorldSpace) r.Error("must use world space (its points are set from world positions)");
}

// A fallen man is released by making his bones dynamic.
void CheckBonesKinematic(const std::vector<engine::Handle<engine::Rigidbody>>& bones, const engine::FieldReport& r) {
  for (size_t i = 0; i < bones.size(); ++i)
    if (bones[i] && !bones[i]->isKinematic) r.EntryError(i, "must start kinematic: he stands until he falls");
}

}  // namespace

void RegisterTurretTypes() {
  TypeRegistry::Register<Bullet>("Bullet")
      .Field("colorId", &Bullet::colorId)
      .Field("turelId", &Bullet::turelId)
      .Field("rb", &Bullet::rb).Required()
      .Field("rend", &Bullet::rend).Required()
      .Field("defaultFX", &Bullet::defaultFX);

  TypeRegistry::Register<BulletCatcher>("BulletCatcher");

  TypeRegistry::Register<PlayParticles>("PlayParticles")
      .Field("particles", &PlayParticles::particles)
      .Operation("Play", &PlayParticles::Play);

  // The line is drawn from the anchor to its first child, through world-space points.
  TypeRegistry::Register<LinePointsPosition>("LinePointsPosition")
      .Field("_ReflHit", &LinePointsPosition::_ReflHit).Required().Check(CheckLineEnd)
      .Field("_lineRefl", &LinePointsPosition::_lineRefl).Check(CheckLineWorldSpace);

  // The numbers the firing loop runs on: past these limits a turret fires bullets that go
  // nowhere, never fires, or never ends a burst.
  TypeRegistry::Register<Turel>("Turel")
      .Field("_pointsToBrake", &Turel::_pointsToBrake)
      .AtLeast(1, "it counts the hits that break the turret")
      .Field("points", &Turel::points)
      .Field("fireSeria", &Turel::fireSeria)
      .AtLeast(0, "it counts the further shots of a burst, and a burst below 0 never ends")
      .Field("firePouse", &Turel::firePouse)
      .AtLeast(0, "it is a pause in seconds")
      .Field("_shootDelay", &Turel::_shootDelay)
      .Above(0, "it is the seconds between shots, and a burst without them never fires")
      .Field("_shootSpeed", &Turel::_shootSpeed)
      .Above(0, "it is the launch impulse, and a bullet launched with none stays at the muzzle")
      .Field("_tower", &Turel::_tower).Required()
      .Field("_bulletStart", &Turel::_bulletStart).Required()
      .Field("_ammo", &Turel::_ammo).Required("must name the bullet template").Check(CheckAmmo)
      .Field("_offSet", &Turel::_offSet)
      .Field("_distToPlayer", &Turel::_distToPlayer).AtLeast(0, "it is the firing range")
      .Field("_color", &Turel::_color).Required("must name a BulletColor")
      .Field("_shootFX", &Turel::_shootFX).Required()
      .Field("_catcher", &Turel::_catcher).Required()
      .Field("_colorRenderers", &Turel::_colorRenderers).EachSet()
      .Field("_line", &Turel::_line)
      .Field("_ruins", &Turel::_ruins).EachSet()
      .Field("_symbolPlaces", &Turel::_symbolPlaces).EachSet();

  // A fallen man throws his eighth bone; his trigger sits on his own object, where the behaviour
  // hears it.
  TypeRegistry::Register<TurelMan>("TurelMan")
      .Field("bones", &TurelMan::bones)
      .Required("needs at least 8 rag-doll bones (the eighth is thrown when he falls)", 8)
      .EachSet()
      .Check(CheckBonesKinematic)
      .Field("_turel", &TurelMan::_turel).Required()
      .Field("_animator", &TurelMan::_animator).Required()
      .Field("_fx", &TurelMan::_fx).Required()
      .Field("spineRot", &TurelMan::spineRot).Required()
      .Field("points", &TurelMan::points)
      .OnLoaded([](TurelMan& m, LoadContext& ctx) {
        if (!HasTrigger(m.gameObject()))
          ctx.Error("a turret man needs a trigger collider on his own object: bullets count by entering it");
      });

  TypeRegistry::Register<Target>("Target").Field("trigger", &Target::trigger).Required();
}

}  // namespace Dravent
