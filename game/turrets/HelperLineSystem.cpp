#include "game/turrets/HelperLineSystem.h"

#include "engine/core/Scene.h"
#include "engine/ecs/World.h"
#include "engine/physics/Physics.h"
#include "game/frame/GameData.h"
#include "game/player/Player.h"
#include "game/player/Shield.h"
#include "game/turrets/LinePointsPosition.h"

namespace Dravent {

using engine::Vec3;
using engine::ecs::Inc;

namespace {

constexpr float kSightLength = 30;  // a shield farther from the muzzle shows nothing
constexpr float kNearTurret = 4;    // closer than this, the line is gone for good

// The shield of the turret's colour that the sight line meets first, or nullptr. Shields are
// triggers, so the cast must report triggers.
const Shield* ShieldInSight(engine::Scene& scene, Vec3 from, Vec3 dir, int colorId) {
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
    const Shield* shield = ShieldInSight(line->scene(), muzzle, u, entry.colorId);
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
