// Scene names of the camera and scenery behaviours.
#include "engine/assets/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "game/frame/GameTypes.h"
#include "game/scenery/FindCamera.h"

namespace Dravent {

void RegisterSceneryTypes() {
  engine::TypeRegistry::Register<FindCamera>("FindCamera").OnLoaded([](FindCamera& f, engine::LoadContext& ctx) {
    if (!f.gameObject().GetComponent<engine::Canvas>()) ctx.Error("FindCamera needs a Canvas on its own object");
  });
}

}  // namespace Dravent
