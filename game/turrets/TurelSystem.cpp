#include "game/turrets/TurelSystem.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ecs/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/frame/ColourSymbols.h"
#include "game/frame/GameData.h"
#include "game/frame/RunStats.h"
#include "game/frame/Services.h"
#include "game/player/Player.h"
#include "game/turrets/Bullet.h"
#include "game/turrets/LinePointsPosition.h"

namespace Dravent {

using engine::Vec3;
using engine::ecs::Inc;

namespace {

// The sign is turned to the camera once, at the shot, and set just in front of the bullet: a
// bullet does not turn in flight and the camera keeps its heading down the course, so it stays
// facing the player. A bullet fired while symbols are off never gets one.
void AddBulletSymbol(engine::GameObject& bullet, ColourSymbol symbol) {
  // Without a camera it faces back along the flight, towards the runner.
  engine::GameObject* sign = AddColourSymbol(bullet.transform(), symbol, {0, 0, 0.17f}, engine::Quat::Euler(0, 180, 0),
                                             0.36f, SymbolBacking::Outline);
  const engine::Camera* cam = engine::Camera::main(bullet.scene());
  if (!sign || !cam) return;
  const engine::Quat facing = cam->transform().rotation();
  sign->transform().SetPositionAndRotation(bullet.transform().position() - facing * Vec3::Forward() * 0.17f, facing);
}

// One bullet from the muzzle along u, painted and tagged with the turret's colour and id, and
// kept in the list of bullets in flight.
void Fire(const TurelData& turret, Vec3 u, GameData& data) {
  engine::Transform& holder = data.scene->transform();
  engine::Scene& scene = holder.scene();
  engine::GameObject* go = scene.Instantiate(*turret._ammo, turret._bulletStart->position(),
                                             engine::Quat::LookRotation(u, Vec3::Up()), &holder);
  Bullet& bullet = *go->GetComponent<Bullet>();
  std::erase_if(data.bullets, [](const Ref<Bullet>& b) { return !b; });
  data.bullets.emplace_back(&bullet);
  bullet.rend->material().color = turret._color->color;
  bullet.rb->AddForce(u * static_cast<float>(turret._shootSpeed), engine::ForceMode::Impulse);
  bullet.colorId = turret._color->id;
  bullet.turelId = turret.id;
  bullet.Init();
  if (ColourSymbolsOn()) AddBulletSymbol(*go, turret._color->symbol);
  RunStats::Current().bulletsFired += 1;
  Services::sound.Play(SoundId::Shot);
}

}  // namespace

void TurelSystem::Run(engine::ecs::Systems& systems) {
  engine::ecs::World& world = systems.GetWorld();
  GameData& data = Shared(systems);
  auto& turrets = world.GetPool<TurelData>();
  auto& bursts = world.GetPool<FireData>();
  auto& pauses = world.GetPool<Timer<FireData>>();
  auto& lines = world.GetPool<ActiveLinePool>();
  const Vec3 runner = data.scene->player->transform().position();

  for (int e : world.Filter<Inc<TurelData, ActiveTag>>()) {
    const TurelData& turret = turrets.Get(e);

    // 1-2. Aim at the runner, raised and led. A runner exactly on the muzzle gives no direction:
    // the tower keeps its turn and a shot leaves along it rather than along NaN.
    const Vec3 aim = runner + Vec3{0, 0.5f, 0} + turret._offSet - turret._bulletStart->position();
    const float d = aim.Magnitude();
    Vec3 u = turret._tower->forward();
    if (d > 1e-6f) {
      u = aim / d;
      turret._tower->SetRotation(engine::Quat::LookRotation(u, Vec3::Up()));
    }

    // 3. A burst and its pause start together; a burst still running past its pause gets only
    // a new pause.
    if (d < turret._distToPlayer && !pauses.Has(e)) {
      Timer<FireData>& pause = pauses.Add(e);
      pause.delay = turret.firePouse + turret._shootDelay * static_cast<float>(turret.fireSeria);
      if (!bursts.Has(e)) {
        FireData& burst = bursts.Add(e);
        burst.delay = turret._shootDelay;
        burst.fireCount = turret.fireSeria;
        if (turret._line) turret._line->SetColor(turret._color->color);
        ActiveLinePool& line = lines.Add(world.NewEntity());
        line.line = turret._line;
        line.turel = turret._bulletStart;
        line.colorId = turret._color->id;
      }
    }

    // 4. Burst step. The countdown equals shootDelay exactly only in the frame it was loaded, so
    // each load fires once; the frame that finds it run out reloads (or ends the burst).
    if (!bursts.Has(e)) continue;
    if (turret._shootFX) turret._shootFX->Play();
    FireData& burst = bursts.Get(e);
    if (burst.delay <= 0) {
      if (burst.fireCount == 0) {
        bursts.Del(e);
      } else {
        burst.fireCount -= 1;
        burst.delay = turret._shootDelay;
      }
      continue;
    }
    if (burst.delay == turret._shootDelay) Fire(turret, u, data);
    burst.delay -= engine::Time::deltaTime;
  }
}

}  // namespace Dravent
