#include "game/turrets/ShieldHitSystem.h"

#include "engine/core/Scene.h"
#include "engine/ecs/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "game/frame/Components.h"
#include "game/frame/Constants.h"
#include "game/frame/RunStats.h"
#include "game/frame/Services.h"
#include "game/player/Shield.h"
#include "game/turrets/Bullet.h"

namespace Dravent {

using engine::Vec3;
using engine::ecs::Inc;

namespace {

// Mirrors the bullet's firing direction in the shield's plane and drops the vertical part. The
// level part is not renormalised, so a steep bullet comes back slower than 1.2 times.
void SendBack(Bullet& bullet, const Shield& shield) {
  const float speed = bullet.rb->velocity().Magnitude();
  const Vec3 r = engine::Reflect(bullet.transform().forward(), shield.transform().forward());
  bullet.rb->SetVelocity(Vec3{r.x, 0, r.z} * (1.2f * speed));
  // A bullet can be sent back more than once (it bounces back into the ring); it counts once,
  // and sounds once, so that what is heard matches what the run counted.
  if (!bullet.wasReturned) {
    bullet.wasReturned = true;
    RunStats::Current().bulletsReturned += 1;
    Services::sound.Play(SoundId::Return);
  }

  // The burst is a loose copy at the bullet: it removes itself once it has played out.
  if (const engine::GameObject* fx = shield.color->shieldFX.Get()) {
    engine::GameObject* burst =
        bullet.scene().Instantiate(*fx, bullet.transform().position(), engine::Quat::Identity());
    if (auto* ps = burst->GetComponent<engine::ParticleSystem>()) ps->Play();
  }
}

}  // namespace

void ShieldHitSystem::Run(engine::ecs::Systems& systems) {
  engine::ecs::World& world = systems.GetWorld();
  auto& hits = world.GetPool<HitData>();
  auto& destroyLater = world.GetPool<Timer<DestroyData>>();

  for (int h : world.Filter<Inc<HitData>>()) {
    // Copied out: the entities added below may move the records.
    const HitData hit = hits.Get(h);
    Bullet* bullet = hit.bullet.Get();
    // 1. The runner or a wall may have taken the bullet since the contact.
    if (!bullet) {
      world.DelEntity(h);
      continue;
    }

    // 2-3. A shield destroyed since the contact has no axis to mirror about: the bullet flies on
    // as if it had met a shield of another colour.
    const Shield* shield = hit.shield.Get();
    if (shield && shield->color && bullet->colorId == shield->color->id) SendBack(*bullet, *shield);
    bullet->gameObject().tag = Constants::Tags::bullet;

    // 4. Every handled contact gives the bullet two more seconds at most.
    Timer<DestroyData>& timer = destroyLater.Add(world.NewEntity());
    timer.delay = 2;
    timer.component = DestroyData{{}, &bullet->gameObject(), 0};

    // 5.
    world.DelEntity(h);
  }
}

}  // namespace Dravent
