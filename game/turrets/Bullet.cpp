#include "game/turrets/Bullet.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/Renderer.h"

namespace Dravent {

void Bullet::Init() {
  // The turret has just painted the bullet; the trail takes the same colour.
  if (defaultFX && rend) defaultFX->startColor = rend->material().color;
}

void Bullet::Delete() {
  // The effect outlives the bullet: it is left behind, playing, where the bullet was, and
  // removes itself when it has finished.
  if (defaultFX) {
    defaultFX->transform().SetParent(nullptr, true);
    defaultFX->Play();
  }
  scene().Destroy(&gameObject());
}

}  // namespace Dravent
