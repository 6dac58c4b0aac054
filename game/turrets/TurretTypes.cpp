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

void CheckTurel(Turel& t, LoadContext& ctx) {
  // The numbers the firing loop runs on: past these limits a turret fires bullets that go
  // nowhere, never fires, or never ends a burst.
  Above(ctx, "_shootSpeed", t._shootSpeed, 0, "it is the launch impulse, and a bullet launched with none stays at the muzzle");
  Above(ctx, "_shootDelay", t._shootDelay, 0.0f, "it is the seconds between shots, and a burst without them never fires");
  AtLeast(ctx, "fireSeria", t.fireSeria, 0, "it counts the further shots of a burst, and a burst below 0 never ends");
  AtLeast(ctx, "firePouse", t.firePouse, 0.0f, "it is a pause in seconds");
  AtLeast(ctx, "_distToPlayer", t._distToPlayer, 0.0f, "it is the firing range");
  AtLeast(ctx, "_pointsToBrake", t._pointsToBrake, 1, "it counts the hits that break the turret");
  Require(ctx, "_tower", t._tower);
  Require(ctx, "_bulletStart", t._bulletStart);
  Require(ctx, "_shootFX", t._shootFX);
  Require(ctx, "_catcher", t._catcher);
  if (!t._color) ctx.Error("'_color' must name a BulletColor");
  RequireEach(ctx, "_colorRenderers", t._colorRenderers);
  RequireEach(ctx, "_ruins", t._ruins);
  RequireEach(ctx, "_symbolPlaces", t._symbolPlaces);
  // Every shot copies the template and sets up the Bullet on its root.
  if (!t._ammo) {
    ctx.Error("'_ammo' must name the bullet template");
  } else if (const Bullet* b = t._ammo->GetComponent<Bullet>(); !b) {
    ctx.Error("'_ammo' must carry a Bullet on its root object");
  } else if (!b->rb || !b->rend) {
    ctx.Error("the Bullet of '_ammo' needs its 'rb' and 'rend'");
  }
}

void CheckBullet(Bullet& b, LoadContext& ctx) {
  Require(ctx, "rb", b.rb);
  Require(ctx, "rend", b.rend);
}

// The line is drawn from the anchor to its first child, through world-space points.
void CheckLine(LinePointsPosition& l, LoadContext& ctx) {
  Require(ctx, "_ReflHit", l._ReflHit);
  if (l._ReflHit && l._ReflHit->childCount() == 0)
    ctx.Error("'_ReflHit' needs a first child, which marks the line's far end");
  if (l._lineRefl && !l._lineRefl->useWorldSpace) ctx.Error("'_lineRefl' must use world space (its points are set from world positions)");
}

// A fallen man throws his eighth bone, and he is released by making his bones dynamic; his
// trigger sits on his own object, where the behaviour hears it.
void CheckTurelMan(TurelMan& m, LoadContext& ctx) {
  if (m.bones.size() < 8) ctx.Error("'bones' needs at least 8 rag-doll bones (the eighth is thrown when he falls)");
  RequireEach(ctx, "bones", m.bones);
  for (size_t i = 0; i < m.bones.size(); ++i)
    if (m.bones[i] && !m.bones[i]->isKinematic)
      ctx.Error("'bones[" + std::to_string(i) + "]' must start kinematic: he stands until he falls");
  Require(ctx, "_turel", m._turel);
  Require(ctx, "_animator", m._animator);
  Require(ctx, "_fx", m._fx);
  Require(ctx, "spineRot", m.spineRot);
  if (!HasTrigger(m.gameObject())) ctx.Error("a turret man needs a trigger collider on his own object: bullets count by entering it");
}

}  // namespace

void RegisterTurretTypes() {
  TypeRegistry::Register<Bullet>("Bullet")
      .Field("colorId", &Bullet::colorId)
      .Field("turelId", &Bullet::turelId)
      .Field("rb", &Bullet::rb)
      .Field("rend", &Bullet::rend)
      .Field("defaultFX", &Bullet::defaultFX)
      .OnLoaded(CheckBullet);

  TypeRegistry::Register<BulletCatcher>("BulletCatcher");

  TypeRegistry::Register<PlayParticles>("PlayParticles")
      .Field("particles", &PlayParticles::particles)
      .Operation("Play", &PlayParticles::Play);

  TypeRegistry::Register<LinePointsPosition>("LinePointsPosition")
      .Field("_ReflHit", &LinePointsPosition::_ReflHit)
      .Field("_lineRefl", &LinePointsPosition::_lineRefl)
      .OnLoaded(CheckLine);

  TypeRegistry::Register<Turel>("Turel")
      .Field("_pointsToBrake", &Turel::_pointsToBrake)
      .Field("points", &Turel::points)
      .Field("fireSeria", &Turel::fireSeria)
      .Field("firePouse", &Turel::firePouse)
      .Field("_shootDelay", &Turel::_shootDelay)
      .Field("_shootSpeed", &Turel::_shootSpeed)
      .Field("_tower", &Turel::_tower)
      .Field("_bulletStart", &Turel::_bulletStart)
      .Field("_ammo", &Turel::_ammo)
      .Field("_offSet", &Turel::_offSet)
      .Field("_distToPlayer", &Turel::_distToPlayer)
      .Field("_color", &Turel::_color)
      .Field("_shootFX", &Turel::_shootFX)
      .Field("_catcher", &Turel::_catcher)
      .Field("_colorRenderers", &Turel::_colorRenderers)
      .Field("_line", &Turel::_line)
      .Field("_ruins", &Turel::_ruins)
      .Field("_symbolPlaces", &Turel::_symbolPlaces)
      .OnLoaded(CheckTurel);

  TypeRegistry::Register<TurelMan>("TurelMan")
      .Field("bones", &TurelMan::bones)
      .Field("_turel", &TurelMan::_turel)
      .Field("_animator", &TurelMan::_animator)
      .Field("_fx", &TurelMan::_fx)
      .Field("spineRot", &TurelMan::spineRot)
      .Field("points", &TurelMan::points)
      .OnLoaded(CheckTurelMan);

  TypeRegistry::Register<Target>("Target")
      .Field("trigger", &Target::trigger)
      .OnLoaded([](Target& t, LoadContext& ctx) { Require(ctx, "trigger", t.trigger); });
}

}  // namespace Dravent
