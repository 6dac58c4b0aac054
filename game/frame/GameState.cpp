#include "game/frame/GameState.h"

#include <memory>

#include "engine/anim/AnimTypes.h"
#include "engine/fx/FxTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"
#include "game/frame/AnalyticsSdk.h"
#include "game/frame/GameTypes.h"

namespace Dravent {

void InstallGame() {
  // The game's scenes name engine components as well as its own behaviours.
  engine::RegisterPhysicsTypes();
  engine::RegisterRenderTypes();
  engine::RegisterUiTypes();
  engine::RegisterAnimTypes();
  engine::RegisterFxTypes();
  RegisterGameTypes();
  if (!AnalyticsSdk::Sink()) AnalyticsSdk::SetSink(std::make_shared<JsonlAnalyticsSink>());
}

}  // namespace Dravent
