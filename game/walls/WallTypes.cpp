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
  // Each part is tested for presence first and for its state only in the else branch, so a missing
  // part gives one message and is not dereferenced.
  auto* body = go.GetComponent<engine::Rigidbody>();
  // WallsBreakingSystem takes a kinematic body as the sign that a piece is still held. One that
  // started dynamic would skip the release step: it would keep its parent and get neither the
  // outward push nor the dust.
  if (!body) ctx.Error("a piece needs a Rigidbody on its own object");
  else if (!body->isKinematic) ctx.Error("a piece's Rigidbody must start kinematic: it is released by making it dynamic");
  auto* collider = go.GetComponent<engine::Collider>();
  // WallPiece counts bullets in OnCollisionEnter, which a trigger collider does not raise.
  if (!collider) ctx.Error("a piece needs a collider on its own object");
  else if (collider->isTrigger) ctx.Error("a piece's collider must be solid: bullets hit it, and it lands when released");
  // The fade skips a missing renderer and still shrinks the piece, so without this check the gap
  // would show only as a piece with no fading colour.
  if (!go.GetComponent<engine::Renderer>()) ctx.Error("a piece needs a renderer on its own object (it fades through it)");
  // Init records the parent as expCenter before the release detaches the piece. With no parent
  // there is no centre, both explosion forces are skipped and the piece merely drops.
  if (!go.transform().parent()) ctx.Error("a piece needs a parent object: it is the centre of the piece's explosion");
}

// The stage shown first is an index into the wall's models.
void CheckFirstStage(const WallNew& w, int stage, const engine::FieldReport& r) {
  if (!w.models.empty() && stage >= static_cast<int>(w.models.size()))
    r.Error("is " + std::to_string(stage) + ", but the wall has " + std::to_string(w.models.size()) + " models (stages 0 to " +
            std::to_string(w.models.size() - 1) + ")");
}

// A switcher acts on entry into its own volume, and it destroys its own object when it acts:
// what it holds up or shows must not sit under that object, or it goes with it before it is
// released or seen.
void CheckSwitcherVolume(const engine::GameObject& go, LoadContext& ctx) {
  auto* volume = go.GetComponent<engine::Collider>();
  if (!volume) ctx.Error("a switcher needs a trigger collider on its own object");
  else if (!volume->isTrigger) ctx.Error("a switcher's collider must be a trigger: it acts when something enters it");
}

template <class Switcher>
void CheckHeldPieces(const Switcher& s, const std::vector<engine::Handle<WallPiece>>& rbs, const engine::FieldReport& r) {
  for (size_t i = 0; i < rbs.size(); ++i)
    if (rbs[i] && rbs[i]->transform().IsChildOf(s.transform()))
      r.EntryError(i, "sits under the switcher, which destroys its own object when it acts");
}

template <class Part>
void CheckNotUnderSwitcher(const KinematicSwitcherSmall& s, const engine::Handle<Part>& part, const engine::FieldReport& r) {
  if (part && part->transform().IsChildOf(s.transform())) r.Error("must not sit under the switcher: it would go with it");
}

void CheckPointsText(const engine::Handle<engine::Animator>& text, const engine::FieldReport& r) {
  if (text && (!text->controller || text->controller->FindState(AnimParams::fade) < 0))
    r.Error("needs an animator controller with a state \"Fade\"");
}

}  // namespace

void RegisterWallTypes() {
  TypeRegistry::Register<WallPiece>("WallPiece")
      .Field("startVelocity", &WallPiece::startVelocity)
      .Field("delay", &WallPiece::delay).AtLeast(0, "it is the seconds a released piece lies before it fades")
      .OnLoaded([](WallPiece& p, LoadContext& ctx) { CheckPieceObject(p.gameObject(), ctx); });

  TypeRegistry::Register<WallPieceNew>("WallPieceNew")
      .Field("startVelocity", &WallPieceNew::startVelocity)
      .OnLoaded([](WallPieceNew& p, LoadContext& ctx) { CheckPieceObject(p.gameObject(), ctx); });

  TypeRegistry::Register<Wall>("Wall")
      .Field("_ruins", &Wall::_ruins)
      .Required("needs at least one WallPiece: a wall breaks by hits on its pieces")
      .EachSet()
      .Field("_pointsToBrake", &Wall::_pointsToBrake).AtLeast(1, "it counts the hits that break the wall")
      .Field("points", &Wall::points);

  TypeRegistry::Register<WallNew>("WallNew")
      .Field("_ruins", &WallNew::_ruins).EachSet()
      .Field("models", &WallNew::models).Required("needs at least one model, stage 0 first").EachSet()
      .Field("points", &WallNew::points)
      .Field("_pointsToBrake", &WallNew::_pointsToBrake)
      .AtLeast(0, "it is the stage shown first, an index into 'models'")
      .Check(CheckFirstStage)
      .OnLoaded([](WallNew& w, LoadContext& ctx) {
        if (!w.gameObject().GetComponent<engine::Collider>())
          ctx.Error("a staged wall needs a collider on its own object: bullets count by hitting it");
      });

  // A switcher acts on entry into its own volume, and it destroys its own object when it acts:
  // what it holds up or shows must not sit under that object, or it goes with it before it is
  // released or seen.
  TypeRegistry::Register<KinematicSwitcher>("KinematicSwitcher")
      .Field("rbs", &KinematicSwitcher::rbs)
      .Required("needs at least one WallPiece: a switcher releases pieces")
      .EachSet()
      .Check(CheckHeldPieces<KinematicSwitcher>)
      .Field("active", &KinematicSwitcher::active)
      .OnLoaded([](KinematicSwitcher& s, LoadContext& ctx) { CheckSwitcherVolume(s.gameObject(), ctx); });

  TypeRegistry::Register<KinematicSwitcherSmall>("KinematicSwitcherSmall")
      .Field("rbs", &KinematicSwitcherSmall::rbs)
      .Required("needs at least one WallPiece: a switcher releases pieces")
      .EachSet()
      .Check(CheckHeldPieces<KinematicSwitcherSmall>)
      .Field("fx", &KinematicSwitcherSmall::fx)
      .Required("must be set: the burst shown where the shield touched")
      .Check(CheckNotUnderSwitcher<engine::ParticleSystem>)
      .Field("text", &KinematicSwitcherSmall::text)
      .Required("must be set: the animated points text")
      .Check(CheckNotUnderSwitcher<engine::Animator>)
      .Check(CheckPointsText)
      .Field("points", &KinematicSwitcherSmall::points)
      .Field("active", &KinematicSwitcherSmall::active)
      .OnLoaded([](KinematicSwitcherSmall& s, LoadContext& ctx) { CheckSwitcherVolume(s.gameObject(), ctx); });
}

}  // namespace Dravent
