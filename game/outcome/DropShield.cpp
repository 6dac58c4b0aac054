#include "game/outcome/DropShield.h"

#include "engine/ecs/World.h"
#include "game/frame/Components.h"
#include "game/player/Player.h"

namespace Dravent {

namespace {
template <class Tag>
void Signal(const engine::Handle<Player>& player) {
  // An event before the runner is wired (or after it is gone) has no world to go to.
  if (!player || !player->_world) return;
  engine::ecs::World& world = *player->_world;
  world.GetPool<Tag>().Add(world.NewEntity());
}
}  // namespace

void DropShield::Start() {
  engine::Transform* parent = transform().parent();
  player = parent ? parent->gameObject().GetComponent<Player>() : nullptr;
}

void DropShield::Charge() { Signal<ChargeTag>(player); }

void DropShield::Drop() { Signal<DropTag>(player); }

}  // namespace Dravent
