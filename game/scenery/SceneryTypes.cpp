// Scene names of the camera and scenery behaviours.
#include "game/scenery/SceneryTypes.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "game/frame/Constants.h"
#include "game/frame/LoadChecks.h"
#include "game/scenery/Bird.h"
#include "game/scenery/BirdsAnchor.h"
#include "game/scenery/DistActivate.h"
#include "game/scenery/FindCamera.h"
#include "game/scenery/MoveAB.h"
#include "game/scenery/HideNearCamera.h"
#include "game/scenery/SinScale.h"

namespace Dravent {

using engine::LoadContext;
using engine::TypeRegistry;

namespace {

// A marker that is the mover itself, or holds it, would be dragged along by its own motion.
void CheckMarker(const MoveAB& m, const engine::Handle<engine::Transform>& marker, const engine::FieldReport& r) {
  // Asks whether the mover sits at or under the marker, so a marker authored as the mover's child
  // passes: MoveAB::Start lifts that one out. An unset marker passes too and is left to
  // Required().
  if (marker && m.transform().IsChildOf(*marker)) r.Error("must not be the moving object or one of its parents");
}

// The flock is built, flown and destroyed through these; a flock lacking one would fail only when
// the runner reaches it.
void CheckBirdBody(const Bird& b, const engine::Handle<engine::Rigidbody>& rb, const engine::FieldReport& r) {
  // The owning objects are compared, since the handle may name a body elsewhere in the scene.
  if (rb && &rb->gameObject() != &b.gameObject())
    r.Error("must be the body on the bird's own object (its spring pulls it)");
}

// Runs on the loaded bird for what a check of one field can't cover: a sibling component and the
// contents of the animator's controller.
void CheckBird(Bird& b, LoadContext& ctx) {
  if (!b.gameObject().GetComponent<engine::SpringJoint>()) ctx.Error("a bird needs a SpringJoint on its own object: it hangs from its flock by it");
  // A missing animator is already reported by Required(), so it is passed over here.
  if (b.animator && b.animator->controller) {
    // Parameters are looked up by name, and a negative index means the name is absent. Each is
    // tested on its own, so a controller with neither gives two errors.
    for (const char* p : {AnimParams::up, AnimParams::forward})
      if (b.animator->controller->FindParameter(p) < 0)
        ctx.Error(std::string("the controller of 'animator' needs the int parameter \"") + p + "\"");
  }
}

void CheckBirdsAnchor(BirdsAnchor& f, LoadContext& ctx) {
  const engine::GameObject& go = f.gameObject();
  auto* body = go.GetComponent<engine::Rigidbody>();
  // The else keeps isKinematic from being read through a null body.
  if (!body) ctx.Error("a flock's anchor needs a Rigidbody on its own object: the birds' springs end on it");
  else if (!body->isKinematic) ctx.Error("a flock's anchor Rigidbody must be kinematic: the anchor is moved by its transform");
  // Tested apart from the body, so an anchor lacking both gets both errors in one load.
  if (!HasTrigger(go)) ctx.Error("a flock's anchor needs a trigger collider on its own object: the runner startles it there");
}

// An unset prefab is accepted, as m_birdPrefab is not a required field.
void CheckBirdPrefab(const engine::Handle<engine::GameObject>& prefab, const engine::FieldReport& r) {
  if (prefab && !prefab->GetComponent<Bird>()) r.Error("must carry a Bird on its root object");
}

}  // namespace

// The strings are the names scene files use, so they must stay as they are, odd spellings
// included, even if a C++ member is renamed.
void RegisterSceneryTypes() {
  TypeRegistry::Register<FindCamera>("FindCamera").OnLoaded([](FindCamera& f, LoadContext& ctx) {
    if (!f.gameObject().GetComponent<engine::Canvas>()) ctx.Error("FindCamera needs a Canvas on its own object");
  });

  // With speed 0.25 and offset 0.5 the object starts halfway and reaches 'b' after 2 seconds. A
  // speed of 0 is accepted and leaves it at its offset. t is not a field because Start overwrites
  // it.
  TypeRegistry::Register<MoveAB>("MoveAB")
      .Field("a", &MoveAB::a).Required().Check(CheckMarker)
      .Field("b", &MoveAB::b).Required().Check(CheckMarker)
      .Field("speed", &MoveAB::speed)
      .AtLeast(0, "it is the share of the way covered per second, and below 0 the object never leaves 'a'")
      .Field("offset", &MoveAB::offset);

  TypeRegistry::Register<HideNearCamera>("HideNearCamera")
      .Field("distance", &HideNearCamera::distance)
      .Field("debrisDistance", &HideNearCamera::debrisDistance);

  // _currentPos and t are running state and so are not listed. With min 0.2 and a direction of 1
  // on an axis, the scale swings between 0.8 below and 1.2 above its rest value.
  TypeRegistry::Register<SinScale>("SinScale")
      .Field("direction", &SinScale::direction)
      .Field("speed", &SinScale::speed)
      .Field("offset", &SinScale::offset)
      .Field("min", &SinScale::min);

  // Its runner comes from the scene's wiring, for objects tagged "Water".
  TypeRegistry::Register<DistActivate>("DistActivate");

  TypeRegistry::Register<Bird>("Bird")
      .Field("rb", &Bird::rb).Required().Check(CheckBirdBody)
      .Field("animator", &Bird::animator).Required()
      .Field("_renderer", &Bird::_renderer).Required()
      .OnLoaded(CheckBird);

  // The prefab may be left out, but the list of birds may not be empty or hold an unset entry.
  TypeRegistry::Register<BirdsAnchor>("BirdsAnchor")
      .Field("m_birdPrefab", &BirdsAnchor::m_birdPrefab).Check(CheckBirdPrefab)
      .Field("m_hight", &BirdsAnchor::m_hight).AtLeast(0, "it is the height the flock climbs when it takes off")
      .Field("birds", &BirdsAnchor::birds).Required("needs at least one Bird").EachSet()
      .OnLoaded(CheckBirdsAnchor);
}

}  // namespace Dravent
