#include "game/turrets/HelperLineSystem.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Scene.h"
#include "engine/ecs/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/frame/GameData.h"
#include "game/player/Player.h"
#include "game/player/PlayerShields.h"
#include "game/player/Shield.h"
#include "game/turrets/LinePointsPosition.h"

namespace Dravent {

using engine::Vec3;
using engine::ecs::Inc;

namespace {

constexpr float kSightLength = 30;  // a shield farther from the muzzle shows nothing
constexpr float kNearTurret = 4;    // closer than this, the line is gone for good

// How far along the ray (from, unit dir) it enters the box of the collider, as the physics world
// builds it (the object's lossy scale, its centre offset), or a negative value when it misses it
// within the sight's length.
float RayEntry(const engine::Collider& col, const engine::ColliderShape& box, Vec3 from, Vec3 dir) {
  const engine::Transform& t = col.transform();
  const Vec3 scale = t.lossyScale();
  const engine::Quat toLocal = t.rotation().Inverse();
  const Vec3 origin = toLocal * (from - t.position()) - engine::Scale(box.center, scale);
  const Vec3 along = toLocal * dir;
  const Vec3 half = engine::Scale(box.size, scale) * 0.5f;
  const float os[3] = {origin.x, origin.y, origin.z}, ds[3] = {along.x, along.y, along.z},
              hs[3] = {half.x, half.y, half.z};
  float enter = 0, leave = kSightLength;
  for (int i = 0; i < 3; ++i) {
    const float o = os[i], d = ds[i], h = std::abs(hs[i]);
    if (std::abs(d) < 1e-9f) {
      if (o < -h || o > h) return -1;
      continue;
    }
    float a = (-h - o) / d, b = (h - o) / d;
    if (a > b) std::swap(a, b);
    enter = std::max(enter, a);
    leave = std::min(leave, b);
    if (enter > leave) return -1;
  }
  return enter;
}

// The shield of the turret's colour that the sight line meets first, or nullptr. The colliders
// on the shield layer are the ring's box triggers, so the line is found by meeting those few
// boxes here rather than by a cast through the whole physics world, which also brought every
// moved body into it in the middle of the frame; a ring whose shields are of another shape is
// asked of the physics world (shields are triggers, so the cast must report triggers).
const Shield* ShieldInSight(engine::Scene& scene, const PlayerShields& ring, Vec3 from, Vec3 dir, int colorId) {
  const Shield* nearest = nullptr;
  float nearestAt = INFINITY;
  bool boxes = true;
  for (int k = 0; const Shield* s = ring.Remaining(k); ++k) {
    const engine::Collider* col = s->col.Get();
    if (!col || !col->enabled() || !col->gameObject().activeInHierarchy() ||
        col->gameObject().layer() != PhysicsLayers::shield)
      continue;
    const engine::ColliderShape shape = col->Shape();
    if (shape.kind != engine::ColliderShape::Box) {
      boxes = false;
      break;
    }
    const float at = RayEntry(*col, shape, from, dir);
    if (at >= 0 && at < nearestAt) {
      nearestAt = at;
      nearest = s;
    }
  }
  if (boxes) return nearest && nearest->color && nearest->color->id == colorId ? nearest : nullptr;

  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(scene, from, dir, hit, kSightLength, PhysicsLayers::shieldMask,
                                engine::QueryTriggers::Collide))
    return nullptr;
  // A shield lost in this frame's physics step may still be met by the ray until its collider
  // leaves the physics world; it is gone for the game.
  if (hit.gameObject->IsDestroyed() || !hit.gameObject->CompareTag(SceneTags::shield)) return nullptr;
  const Shield* shield = hit.gameObject->GetComponent<Shield>();
  if (!shield || !shield->color || shield->color->id != colorId) return nullptr;
  return shield;
}

}  // namespace

void HelperLineSystem::Run(engine::ecs::Systems& systems) {
  engine::ecs::World& world = systems.GetWorld();
  // Before the start, after the finish or game over, every line keeps its last state.
  if (world.Filter<Inc<RunTag>>().GetEntitiesCount() == 0) return;

  GameData& data = Shared(systems);
  auto& pool = world.GetPool<ActiveLinePool>();
  const Vec3 runner = data.scene->player->transform().position();

  for (int e : world.Filter<Inc<ActiveLinePool>>()) {
    const ActiveLinePool& entry = pool.Get(e);
    // A switched-off turret's line is gone; its entries stay and are skipped.
    LinePointsPosition* line = entry.line.Get();
    if (!line || !entry.turel) continue;
    engine::GameObject& lineObject = line->gameObject();

    const Vec3 muzzle = entry.turel->position();
    const Vec3 v = runner + Vec3{0, 0.5f, 0} - muzzle;
    const float dist = v.Magnitude();
    // Near the turret the line goes whatever the sight shows; this also keeps a runner on the
    // muzzle from giving the ray no direction.
    if (dist < kNearTurret) {
      lineObject.SetActive(false);
      world.DelEntity(e);
      continue;
    }

    const Vec3 u = v / dist;
    const PlayerShields* ring = data.scene->player->playerShields.Get();
    const Shield* shield = ring ? ShieldInSight(line->scene(), *ring, muzzle, u, entry.colorId) : nullptr;
    if (shield) {
      lineObject.SetActive(true);
      // Where a bullet flying along u goes after this shield, one unit out, level at 0.9; the x
      // of that point is then stretched about the world origin.
      const Vec3 r = engine::Reflect(-u, shield->transform().forward());
      const Vec3 q = shield->transform().position();
      line->SetPoints({q.x, 0.9f, q.z}, {(q.x - r.x) * 1.1f, 0.9f, q.z - r.z});
    }
    lineObject.SetActive(shield != nullptr);
  }
}

}  // namespace Dravent
