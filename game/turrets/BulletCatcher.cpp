#include "game/turrets/BulletCatcher.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/frame/Components.h"
#include "game/frame/Constants.h"
#include "game/turrets/Bullet.h"

namespace Dravent {

void BulletCatcher::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject& go = other.gameObject();
  // Before its turret's Init the catcher has no id and nowhere to schedule anything.
  if (!world || !go.CompareTag(Constants::Tags::bullet)) return;
  const Bullet* bullet = go.GetComponent<Bullet>();
  if (!bullet || bullet->turelId != turelID) return;

  // Only the tag changes: the catcher stays armed for the next returned bullet.
  gameObject().tag = SceneTags::untagged;

  const int e = world->NewEntity();
  LerpScaleData& shrink = world->GetPool<LerpScaleData>().Add(e);
  shrink.transform = &go.transform();
  shrink.scaleA = {1, 1, 1};
  shrink.scaleB = {0, 0, 0};
  shrink.time = 0.5f;
  shrink._t = 0;

  Timer<DestroyData>& timer = world->GetPool<Timer<DestroyData>>().Add(e);
  timer.delay = 0.5f;
  timer.component = DestroyData{{}, &go, e};
}

}  // namespace Dravent
