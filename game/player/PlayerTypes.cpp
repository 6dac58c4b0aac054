// Scene names and scene-set fields of the runner, its shield ring and the touch input.
#include "game/player/PlayerTypes.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"
#include "game/frame/LoadChecks.h"
#include "game/player/Player.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerShields.h"
#include "game/player/Shield.h"
#include "game/player/SpineRotate.h"

namespace Dravent {

using engine::LoadContext;
using engine::TypeRegistry;

namespace {

// The ring copies its first child and looks for the Shield on that child's first child.
void CheckRing(PlayerShields& ring, LoadContext& ctx) {
  // A ring without colours never gives its shield a world, and a shield without one ignores the
  // bullets that enter it.
  if (ring.colors.empty()) ctx.Error("'colors' needs at least one colour");
  // The index counts from 0, so a blank second colour is named as 'colors[1]'. Shield::Init reads
  // the colour's id without a null test, so no entry may be blank.
  for (size_t i = 0; i < ring.colors.size(); ++i)
    if (!ring.colors[i]) ctx.Error("'colors[" + std::to_string(i) + "]' must name a BulletColor");
  engine::Transform& t = ring.transform();
  // The order of these tests matters: each level's child count is checked before GetChild(0) is
  // called on it.
  if (t.childCount() == 0 || t.GetChild(0)->childCount() == 0 ||
      !t.GetChild(0)->GetChild(0)->gameObject().GetComponent<Shield>())
    ctx.Error("the ring's first child must be a holder whose first child carries a Shield");
}

void CheckShield(Shield& s, LoadContext& ctx) {
  Require(ctx, "rb", s.rb);
  Require(ctx, "col", s.col);
  Require(ctx, "mCol", s.mCol);
  engine::Transform& t = s.transform();
  // Shield::Init uses this child and its renderer without a null test, and sizes the colour
  // symbols from the child's local scale.
  if (t.childCount() == 0 || !t.GetChild(0)->gameObject().GetComponent<engine::Renderer>())
    ctx.Error("a shield's first child must carry the renderer that shows its colour");
}

void CheckPlayer(Player& p, LoadContext& ctx) {
  Require(ctx, "playerShields", p.playerShields);
  Require(ctx, "animator", p.animator);
  Require(ctx, "bloodFX", p.bloodFX);
  Require(ctx, "sgline", p.sgline);
  // Require has already dealt with an unset handle; testing it again keeps this line from
  // following a null one.
  if (p.sgline && !p.sgline->transform().parent()) ctx.Error("'sgline' must sit under a parent object, which is shown and hidden");
  // An empty list holds no entry for RequireEach to object to, so it needs a test of its own.
  if (p.bones.empty()) ctx.Error("'bones' needs at least one ragdoll bone (the camera follows the first after death)");
  RequireEach(ctx, "bones", p.bones);
}

}  // namespace

// The strings below are the names scene files use. Changing one cuts off scenes written with the
// old name, while a C++ member can be renamed without touching them.
void RegisterPlayerTypes() {
  TypeRegistry::Register<PlayerController>("PlayerController")
      .Field("canInput", &PlayerController::canInput)
      .Field("uiCam", &PlayerController::uiCam)
      .Field("isMainGame", &PlayerController::isMainGame)
      .OnLoaded([](PlayerController& c, LoadContext& ctx) {
        Require(ctx, "uiCam", c.uiCam);
        if (c.uiCam && !c.uiCam->orthographic) ctx.Error("'uiCam' must be orthographic: only its ray origins follow the pointer");
      });

  // _world and color are not scene fields: Shield::Init sets both when the ring is built.
  TypeRegistry::Register<Shield>("Shield")
      .Field("rb", &Shield::rb)
      .Field("col", &Shield::col)
      .Field("mCol", &Shield::mCol)
      .OnLoaded(CheckShield);

  TypeRegistry::Register<PlayerShields>("PlayerShields").Field("colors", &PlayerShields::colors).OnLoaded(CheckRing);

  // handToTake is the one field here that CheckPlayer does not look at, so a scene may leave it
  // unset without an error from that check.
  TypeRegistry::Register<Player>("Player")
      .Field("handToTake", &Player::handToTake)
      .Field("playerShields", &Player::playerShields)
      .Field("animator", &Player::animator)
      .Field("bones", &Player::bones)
      .Field("bloodFX", &Player::bloodFX)
      .Field("sgline", &Player::sgline)
      .OnLoaded(CheckPlayer);

  // SpineRotate::Start follows this handle without a test, so it must be set at load; LateUpdate
  // does test it, for a bone destroyed later.
  TypeRegistry::Register<SpineRotate>("SpineRotate")
      .Field("spine", &SpineRotate::spine)
      .OnLoaded([](SpineRotate& s, LoadContext& ctx) { Require(ctx, "spine", s.spine); });
}

}  // namespace Dravent
