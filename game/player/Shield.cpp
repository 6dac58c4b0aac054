#include "game/player/Shield.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ecs/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "game/frame/Components.h"
#include "game/frame/Constants.h"
#include "game/turrets/Bullet.h"

namespace Dravent {

void Shield::Init(engine::ecs::World& world, BulletColorRef colour) {
  gameObject().name = std::to_string(colour->id);
  color = std::move(colour);
  _world = &world;
  engine::Transform& shown = *transform().GetChild(0);
  shown.gameObject().GetComponent<engine::Renderer>()->material().color = color->color;
}

void Shield::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject& go = other.gameObject();
  // A shield that was never given a world (a ring without colours) has nowhere to report to.
  if (!go.CompareTag(Constants::Tags::bullet) || !_world) return;
  go.tag = SceneTags::untagged;
  HitData& hit = _world->GetPool<HitData>().Add(_world->NewEntity());
  hit.shield = this;
  hit.bullet = go.GetComponent<Bullet>();
}

}  // namespace Dravent
