// Scene names and scene-set fields of the finish zone and the bonus game's event relay.
#include "game/outcome/OutcomeTypes.h"

#include <string>

#include "engine/assets/TypeRegistry.h"
#include "engine/fx/ParticleSystem.h"
#include "game/frame/LoadChecks.h"
#include "game/frame/SceneObjects.h"
#include "game/outcome/DropShield.h"
#include "game/outcome/WinColliderCheck.h"
#include "game/player/Player.h"

namespace Dravent {

using engine::LoadContext;
using engine::TypeRegistry;

namespace {

// The zone and the bonus game use these without testing them, so a scene that lacks one is
// refused at load time, naming the field, instead of stopping at the finish line.
void CheckBonusGame(const engine::Handle<SmallGame>& game, const engine::FieldReport& r) {
  if (game && !game->shieldPoses) r.Error("has no 'shieldPoses'");
}

// Animation events reach the behaviours of the animated object, and the relay finds the runner
// as that object's parent.
void CheckRelay(DropShield& d, LoadContext& ctx) {
  engine::Transform* parent = d.transform().parent();
  if (!parent || !parent->gameObject().GetComponent<Player>())
    ctx.Error("DropShield must sit on a direct child of the runner (the object with Player)");
}

}  // namespace

void RegisterOutcomeTypes() {
  TypeRegistry::Register<WinColliderCheck>("WinColliderCheck")
      .Field("smallGame", &WinColliderCheck::smallGame).Required().Check(CheckBonusGame)
      .Field("finishFX", &WinColliderCheck::finishFX).Required()
      .Field("targets", &WinColliderCheck::targets)
      .Operation("Finish", &WinColliderCheck::Finish)
      .Operation("Win", &WinColliderCheck::Win)
      .OnLoaded([](WinColliderCheck& z, LoadContext& ctx) {
        if (!HasTrigger(z.gameObject())) ctx.Error("the finish zone needs a trigger collider on its own object");
      });

  TypeRegistry::Register<DropShield>("DropShield")
      .Operation("Charge", &DropShield::Charge)
      .Operation("Drop", &DropShield::Drop)
      .OnLoaded(CheckRelay);
}

}  // namespace Dravent
