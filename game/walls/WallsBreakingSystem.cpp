#include "game/walls/WallsBreakingSystem.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ecs/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "game/frame/GameData.h"
#include "game/player/Player.h"

namespace Dravent {

using engine::ecs::Inc;

namespace {

constexpr float kNearRunner = 5;  // a loose piece this close to the runner fades at once

// The piece's world position, its explosion centre's, or none when that object is gone.
bool CentreOf(const WallPieceData& piece, engine::Vec3& out) {
  if (!piece.expCenter) return false;
  out = piece.expCenter->transform().position();
  return true;
}

}  // namespace

void WallsBreakingSystem::Run(engine::ecs::Systems& systems) {
  engine::ecs::World& world = systems.GetWorld();
  GameData& data = Shared(systems);
  const float dt = engine::Time::fixedDeltaTime;
  const engine::Vec3 runner = data.scene->player->transform().position();
  auto& pieces = world.GetPool<WallPieceData>();
  auto& explosions = world.GetPool<ExplosionTag>();

  // Counted once: every piece visited below clears its own mark, and all of them are blasted in
  // this step whichever comes first in the query. Only released pieces are ever visited, so only
  // their marks count; a mark no pass would clear must not hold every piece in the blast.
  const bool blast = world.Filter<Inc<ExplosionTag, ActiveTag>>().GetEntitiesCount() > 0;

  for (int e : world.Filter<Inc<WallPieceData, ActiveTag>>()) {
    WallPieceData& piece = pieces.Get(e);
    engine::Rigidbody* body = piece.rigidbody.Get();
    engine::GameObject* go = piece.collider ? &piece.collider->gameObject() : body ? &body->gameObject() : nullptr;
    // Destroyed with its object by someone else (a level's own clean-up): nothing left to move.
    if (!go) {
      world.DelEntity(e);
      continue;
    }
    engine::Vec3 centre;
    const bool hasCentre = CentreOf(piece, centre);

    // Release: still held in place (with its body switched off, see WallPiece::Init), so it
    // leaves its wall and falls under physics from here.
    if (body && (body->isKinematic || !body->enabled())) {
      body->transform().SetParent(nullptr, true);
      body->SetEnabled(true);
      body->SetKinematic(false);
      if (piece.startVelocity && hasCentre) body->AddExplosionForce(1000, centre, 2, 1, engine::ForceMode::Force);
      if (auto* dust = go->GetComponentInChildren<engine::ParticleSystem>()) dust->Play();
    }

    // Blast: while a wall breaks, every loose piece is thrown again and none of them fades.
    if (blast) {
      if (body) {
        body->SetKinematic(false);
        if (hasCentre) body->AddExplosionForce(700, centre, 10, 1, engine::ForceMode::Force);
      }
      if (explosions.Has(e)) explosions.Del(e);
      continue;
    }

    // Fade: lie out the delay unless the runner is close, then shrink and fade over a second.
    const float distance = (go->transform().position() - runner).Magnitude();
    if (piece.delay > 0) {
      piece.delay -= dt;
      if (distance >= kNearRunner) continue;
    }
    if (piece.t <= 0) {
      go->scene().Destroy(go);
      world.DelEntity(e);
      continue;
    }
    const float before = piece.t;
    piece.t -= dt;
    if (piece.t < 1) {
      if (piece.renderer) {
        engine::Material& m = piece.renderer->material();
        m.color.a = piece.t;
      }
      // Scaled relative to the piece's own size, so a stretched brick shrinks without first
      // snapping to a cube; a piece of unit scale reads exactly t.
      const float ratio = before > 0 ? std::max(piece.t, 0.0f) / before : 0.0f;
      go->transform().SetLocalScale(go->transform().localScale() * ratio);
      if (!go->CompareTag(SceneTags::untagged)) {
        go->tag = SceneTags::untagged;
        go->SetLayer(PhysicsLayers::fadingPiece);
      }
    }
  }
}

}  // namespace Dravent
