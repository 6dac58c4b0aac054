// Scene names and scene-set fields of the turrets, bullets and their helpers.
#include "engine/assets/TypeRegistry.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "game/frame/GameTypes.h"
#include "game/turrets/Bullet.h"

namespace Dravent {

void RegisterTurretTypes() {
  engine::TypeRegistry::Register<Bullet>("Bullet")
      .Field("colorId", &Bullet::colorId)
      .Field("turelId", &Bullet::turelId)
      .Field("rb", &Bullet::rb)
      .Field("rend", &Bullet::rend)
      .Field("defaultFX", &Bullet::defaultFX);
}

}  // namespace Dravent
