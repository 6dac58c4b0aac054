#include "game/player/Shield.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ecs/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "game/frame/ColourSymbols.h"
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
  AddSymbols(shown);
}

void Shield::AddSymbols(const engine::Transform& shown) {
  // The camera sees the shields ahead of the runner from inside the ring and those behind from
  // outside, so the sign goes on both faces of the shown box, just clear of them.
  const engine::Vec3 centre = shown.localPosition(), box = shown.localScale();
  const float size = 0.65f * std::fmin(box.x, box.y);
  const float face = 0.5f * box.z + 0.01f;
  engine::Transform& self = transform();
  AddColourSymbol(self, color->symbol, centre - engine::Vec3{0, 0, face}, engine::Quat::Identity(), size,
                  SymbolBacking::Disc);
  AddColourSymbol(self, color->symbol, centre + engine::Vec3{0, 0, face}, engine::Quat::Euler(0, 180, 0), size,
                  SymbolBacking::Disc);
}

void Shield::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject& go = other.gameObject();
  // A shield that was never given a world (a ring without colours) has nowhere to report to.
  if (!go.CompareTag(Constants::Tags::bullet) || !_world) return;
  // Only a Bullet can be sent back; anything else tagged so is left alone, tag and all, rather
  // than handed on as a hit without a bullet.
  Bullet* bullet = go.GetComponent<Bullet>();
  if (!bullet) return;
  go.tag = SceneTags::untagged;
  HitData& hit = _world->GetPool<HitData>().Add(_world->NewEntity());
  hit.shield = this;
  hit.bullet = bullet;
}

}  // namespace Dravent
