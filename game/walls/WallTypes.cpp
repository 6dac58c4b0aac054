// Scene names and scene-set fields of the walls and their pieces.
#include "game/walls/WallTypes.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "game/frame/Constants.h"
#include "game/frame/LoadChecks.h"
#include "game/walls/KinematicSwitcher.h"
#include "game/walls/KinematicSwitcherSmall.h"
#include "game/walls/Wall.h"
#include "game/walls/WallNew.h"
#include "game/walls/WallPiece.h"
#include "game/walls/WallPieceNew.h"

namespace Dravent {

using engine::LoadContext;
using engine::TypeRegistry;

namespace {

// WallsBreakingSystem moves, fades and destroys a piece through the body, renderer and collider
// of the piece's own object. A piece without them would hang in the air or never go, so a scene
// that lacks one is refused at load time.
void CheckPieceObject(const engine::GameObject& go, LoadContext& ctx) {
  auto* body = go.GetComponent<engine::Rigidbody>();
  if (!body) ctx.Error("a piece needs a Rigidbody on its own object");
  else if (!body->isKinematic) ctx.Error("a piece's Rigidbody must start kinematic: it is released by making it dynamic");
  auto* collider = go.GetComponent<engine::Collider>();
  if (!collider) ctx.Error("a piece needs a collider on its own object");
  else if (collider->isTrigger) ctx.Error("a piece's collider must be solid: bullets hit it, and it lands when released");
  if (!go.GetComponent<engine::Renderer>()) ctx.Error("a piece needs a renderer on its own object (it fades through it)");
  if (!go.transform().parent()) ctx.Error("a piece needs a parent object: it is the centre of the piece's explosion");
}

void CheckWall(Wall& w, LoadContext& ctx) {
  AtLeast(ctx, "_pointsToBrake", w._pointsToBrake, 1, "it counts the hits that break the wall");
  if (w._ruins.empty()) ctx.Error("'_ruins' needs at least one WallPiece: a wall breaks by hits on its pieces");
  RequireEach(ctx, "_ruins", w._ruins);
}

void CheckWallNew(WallNew& w, LoadContext& ctx) {
  if (w.models.empty()) ctx.Error("'models' needs at least one model, stage 0 first");
  AtLeast(ctx, "_pointsToBrake", w._pointsToBrake, 0, "it is the stage shown first, an index into 'models'");
  if (!w.models.empty() && w._pointsToBrake >= static_cast<int>(w.models.size()))
    ctx.Error("'_pointsToBrake' is " + std::to_string(w._pointsToBrake) + ", but the wall has " +
              std::to_string(w.models.size()) + " models (stages 0 to " + std::to_string(w.models.size() - 1) + ")");
  RequireEach(ctx, "models", w.models);
  RequireEach(ctx, "_ruins", w._ruins);
  if (!w.gameObject().GetComponent<engine::Collider>())
    ctx.Error("a staged wall needs a collider on its own object: bullets count by hitting it");
}

// A switcher acts on entry into its own volume, and it destroys its own object when it acts:
// what it holds up or shows must not sit under that object, or it goes with it before it is
// released or seen.
void CheckSwitcherObject(const engine::GameObject& go, const std::vector<engine::Handle<WallPiece>>& rbs,
                         LoadContext& ctx) {
  auto* volume = go.GetComponent<engine::Collider>();
  if (!volume) ctx.Error("a switcher needs a trigger collider on its own object");
  else if (!volume->isTrigger) ctx.Error("a switcher's collider must be a trigger: it acts when something enters it");
  if (rbs.empty()) ctx.Error("'rbs' needs at least one WallPiece: a switcher releases pieces");
  RequireEach(ctx, "rbs", rbs);
  for (size_t i = 0; i < rbs.size(); ++i)
    if (rbs[i] && rbs[i]->transform().IsChildOf(go.transform()))
      ctx.Error("'rbs[" + std::to_string(i) + "]' sits under the switcher, which destroys its own object when it acts");
}

void CheckSwitcher(KinematicSwitcher& s, LoadContext& ctx) { CheckSwitcherObject(s.gameObject(), s.rbs, ctx); }

void CheckSwitcherSmall(KinematicSwitcherSmall& s, LoadContext& ctx) {
  CheckSwitcherObject(s.gameObject(), s.rbs, ctx);
  const engine::Transform& own = s.transform();
  if (!s.fx) ctx.Error("'fx' must be set: the burst shown where the shield touched");
  else if (s.fx->transform().IsChildOf(own)) ctx.Error("'fx' must not sit under the switcher: it would go with it");
  if (!s.text) {
    ctx.Error("'text' must be set: the animated points text");
  } else {
    if (s.text->transform().IsChildOf(own)) ctx.Error("'text' must not sit under the switcher: it would go with it");
    if (!s.text->controller || s.text->controller->FindState(AnimParams::fade) < 0)
      ctx.Error("'text' needs an animator controller with a state \"Fade\"");
  }
}

}  // namespace

void RegisterWallTypes() {
  TypeRegistry::Register<WallPiece>("WallPiece")
      .Field("startVelocity", &WallPiece::startVelocity)
      .Field("delay", &WallPiece::delay)
      .OnLoaded([](WallPiece& p, LoadContext& ctx) {
        AtLeast(ctx, "delay", p.delay, 0.0f, "it is the seconds a released piece lies before it fades");
        CheckPieceObject(p.gameObject(), ctx);
      });

  TypeRegistry::Register<WallPieceNew>("WallPieceNew")
      .Field("startVelocity", &WallPieceNew::startVelocity)
      .OnLoaded([](WallPieceNew& p, LoadContext& ctx) { CheckPieceObject(p.gameObject(), ctx); });

  TypeRegistry::Register<Wall>("Wall")
      .Field("_ruins", &Wall::_ruins)
      .Field("_pointsToBrake", &Wall::_pointsToBrake)
      .Field("points", &Wall::points)
      .OnLoaded(CheckWall);

  TypeRegistry::Register<WallNew>("WallNew")
      .Field("_ruins", &WallNew::_ruins)
      .Field("models", &WallNew::models)
      .Field("points", &WallNew::points)
      .Field("_pointsToBrake", &WallNew::_pointsToBrake)
      .OnLoaded(CheckWallNew);

  TypeRegistry::Register<KinematicSwitcher>("KinematicSwitcher")
      .Field("rbs", &KinematicSwitcher::rbs)
      .Field("active", &KinematicSwitcher::active)
      .OnLoaded(CheckSwitcher);

  TypeRegistry::Register<KinematicSwitcherSmall>("KinematicSwitcherSmall")
      .Field("rbs", &KinematicSwitcherSmall::rbs)
      .Field("fx", &KinematicSwitcherSmall::fx)
      .Field("text", &KinematicSwitcherSmall::text)
      .Field("points", &KinematicSwitcherSmall::points)
      .Field("active", &KinematicSwitcherSmall::active)
      .OnLoaded(CheckSwitcherSmall);
}

}  // namespace Dravent
