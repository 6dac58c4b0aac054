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
  engine::Transform& t = ring.transform();
  // The tests run left to right, so each GetChild(0) is reached only after childCount has shown
  // that a child exists.
  if (t.childCount() == 0 || t.GetChild(0)->childCount() == 0 ||
      !t.GetChild(0)->GetChild(0)->gameObject().GetComponent<Shield>())
    ctx.Error("the ring's first child must be a holder whose first child carries a Shield");
}

// Shield::Init paints this child's renderer and sizes the colour symbols from its scale without
// testing for either, so a missing one has to be caught at load.
void CheckShield(Shield& s, LoadContext& ctx) {
  engine::Transform& t = s.transform();
  if (t.childCount() == 0 || !t.GetChild(0)->gameObject().GetComponent<engine::Renderer>())
    ctx.Error("a shield's first child must carry the renderer that shows its colour");
}

// The line is shown and hidden through its parent.
void CheckLineParent(const engine::Handle<engine::LineRenderer>& line, const engine::FieldReport& r) {
  // An empty line passes here, since Required already covers it.
  if (line && !line->transform().parent()) r.Error("must sit under a parent object, which is shown and hidden");
}

void CheckUiCamera(const engine::Handle<engine::Camera>& cam, const engine::FieldReport& r) {
  if (cam && !cam->orthographic) r.Error("must be orthographic: only its ray origins follow the pointer");
}

}  // namespace

// Fields filled at run time, such as Shield::color and PlayerShields::_shields, which Init sets,
// have no entry here.
void RegisterPlayerTypes() {
  TypeRegistry::Register<PlayerController>("PlayerController")
      .Field("canInput", &PlayerController::canInput)
      .Field("uiCam", &PlayerController::uiCam).Required().Check(CheckUiCamera)
      .Field("isMainGame", &PlayerController::isMainGame);

  // PlayerShields::Die dereferences rb and mCol without a null test, so both have to be set in the
  // scene.
  TypeRegistry::Register<Shield>("Shield")
      .Field("rb", &Shield::rb).Required()
      .Field("col", &Shield::col).Required()
      .Field("mCol", &Shield::mCol).Required()
      .OnLoaded(CheckShield);

  // PlayerShields::Init places one shield per colour at steps of 360 / n whole degrees: 7 colours
  // give steps of 51 and a last gap of 54. Shield::Init reads its colour's id at once, so an empty
  // entry cannot be used.
  TypeRegistry::Register<PlayerShields>("PlayerShields")
      .Field("colors", &PlayerShields::colors)
      .Required("needs at least one colour")
      .EachSet("must name a BulletColor")
      .OnLoaded(CheckRing);

  // handToTake may stay unset. ShieldsSystem follows playerShields on every run without a test, so
  // that one must be present.
  TypeRegistry::Register<Player>("Player")
      .Field("handToTake", &Player::handToTake)
      .Field("playerShields", &Player::playerShields).Required()
      .Field("animator", &Player::animator).Required()
      .Field("bones", &Player::bones)
      .Required("needs at least one ragdoll bone (the camera follows the first after death)")
      .EachSet()
      .Field("bloodFX", &Player::bloodFX).Required()
      .Field("sgline", &Player::sgline).Required().Check(CheckLineParent);

  // SpineRotate::Start reads the bone's rotation untested; only LateUpdate allows for a bone that
  // has gone.
  TypeRegistry::Register<SpineRotate>("SpineRotate")
      .Field("spine", &SpineRotate::spine).Required();
}

}  // namespace Dravent
