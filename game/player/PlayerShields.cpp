#include "game/player/PlayerShields.h"

#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/player/Shield.h"

namespace Dravent {

namespace {
Shield* ShieldOf(engine::Transform& holder) { return holder.GetChild(0)->gameObject().GetComponent<Shield>(); }
}  // namespace

void PlayerShields::Init(engine::ecs::World& world) {
  const int n = static_cast<int>(colors.size());
  _shields.assign(static_cast<size_t>(n), {});
  engine::Transform& holder = *transform().GetChild(0);
  if (n == 0) {
    // Nothing to colour the template with: an uncoloured shield would catch bullets for no
    // colour, so the ring is left empty instead of dividing by zero.
    holder.gameObject().SetActive(false);
    return;
  }

  const int step = 360 / n;  // whole degrees; the remainder widens the last gap
  const float yaw = holder.eulerAngles().y;
  for (int i = 1; i < n; ++i) {
    const engine::Quat rot = engine::Quat::Euler(0, yaw + static_cast<float>(i * step), 0);
    engine::GameObject* copy = scene().Instantiate(holder.gameObject(), holder.position(), rot, holder.parent());
    Shield* shield = ShieldOf(copy->transform());
    _shields[static_cast<size_t>(i)] = shield;
    shield->Init(world, colors[static_cast<size_t>(i)]);
  }
  Shield* first = ShieldOf(holder);
  _shields[0] = first;
  first->Init(world, colors[0]);
}

void PlayerShields::Die(engine::Vec3 velocity) {
  for (auto& shield : _shields) {
    // A shield thrown away in the bonus game may be gone already.
    if (!shield) continue;
    shield->transform().SetParent(nullptr, true);
    engine::Rigidbody& rb = *shield->rb;
    rb.SetKinematic(false);
    rb.SetUseGravity(true);
    rb.SetVelocity(velocity);
    rb.SetAngularVelocity(velocity);
    shield->mCol->SetEnabled(true);
  }
}

int PlayerShields::RemainingCount() const {
  int n = 0;
  for (const auto& shield : _shields) n += shield ? 1 : 0;
  return n;
}

Shield* PlayerShields::Remaining(int k) const {
  if (k < 0) return nullptr;
  for (const auto& shield : _shields)
    if (shield && k-- == 0) return shield.Get();
  return nullptr;
}

}  // namespace Dravent
