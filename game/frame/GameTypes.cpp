#include "game/frame/GameTypes.h"

#include <algorithm>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "game/frame/Analytics.h"
#include "game/frame/Configuration.h"
#include "game/frame/EcsStartup.h"
#include "game/frame/LoadChecks.h"
#include "game/frame/Loader.h"
#include "game/frame/SceneObjects.h"
#include "game/outcome/OutcomeTypes.h"
#include "game/outcome/WinColliderCheck.h"
#include "game/player/Player.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerShields.h"
#include "game/player/PlayerTypes.h"
#include "game/scenery/SceneryTypes.h"
#include "game/screens/LooseMenu.h"
#include "game/screens/PlayMenu.h"
#include "game/screens/ScreenTypes.h"
#include "game/screens/StartMenu.h"
#include "game/screens/WinMenu.h"
#include "game/turrets/TurretTypes.h"
#include "game/walls/WallTypes.h"

// A colour's symbol is written by name; a name that is not one of the shapes is a mistake that
// lists them, rather than a colour that silently shows nothing.
template <>
struct engine::FieldCodec<Dravent::ColourSymbol> {
  static constexpr bool kHasHandles = false;
  static std::string Describe() { return "symbol name"; }
  static void Load(Dravent::ColourSymbol& v, const Json& j, LoadContext& ctx) {
    const std::string names = Dravent::ColourSymbolNames();
    if (!j.is_string()) {
      ctx.Error("must be a symbol name (one of " + names + "), not " + detail::JsonKind(j));
      return;
    }
    const std::string name = j.get<std::string>();
    if (auto s = Dravent::ColourSymbolByName(name)) v = *s;
    else ctx.Error("unknown symbol '" + name + "'; the symbols are " + names);
  }
};

namespace Dravent {

using engine::LoadContext;
using engine::TypeRegistry;

namespace {

void RegisterAssets() {
  TypeRegistry::RegisterDataAsset<BulletColor>("BulletColor")
      .Field("color", &BulletColor::color).NeedsAlpha()
      .Field("id", &BulletColor::id)
      .Field("shieldFX", &BulletColor::shieldFX)
      .Field("symbol", &BulletColor::symbol);

  TypeRegistry::RegisterDataAsset<Configuration>("Configuration")
      .Field("playerSpeed", &Configuration::playerSpeed)
      .Above(0, "it is the runner's speed, and without one he never reaches the finish")
      .Field("playerHP", &Configuration::playerHP)
      .AtLeast(1, "it is the runner's hit points, and only exactly 0 ends the run")
      .Field("inputSensitivity", &Configuration::inputSensitivity)
      .Field("shieldLevitation", &Configuration::shieldLevitation)
      .Field("bulletColors", &Configuration::bulletColors)
      .Field("shieldMoveCurve", &Configuration::shieldMoveCurve)
      .Field("cameraFollowSmoothness", &Configuration::cameraFollowSmoothness)
      .AtLeast(0, "it is the camera's smoothing time")
      .Field("cameraOffset", &Configuration::cameraOffset)
      .Field("shieldFx", &Configuration::shieldFx);
}

// The object at or above `go` that is inactive in the scene, not counting `screens` (start-up
// switches that one on), or nullptr.
const engine::GameObject* InactiveAbove(const engine::GameObject& go, const engine::GameObject& screens) {
  for (const engine::GameObject* g = &go; g;) {
    if (g != &screens && !g->activeSelf()) return g;
    engine::Transform* parent = g->transform().parent();
    g = parent ? &parent->gameObject() : nullptr;
  }
  return nullptr;
}

// A panel finds its canvas group and container when its object first becomes active, and
// start-up activates only the screens object. A panel under any other inactive object would
// never be created: its Show would do nothing and the screen flow would read a container that
// was never found.
template <class Want>
void CheckPanel(const UIObjects& u, const engine::Handle<UIController>& panel, const engine::FieldReport& r) {
  if (!panel) return;
  if (!dynamic_cast<const Want*>(panel.Get())) {
    r.Error("must name a " + TypeRegistry::NameOf(typeid(Want)) + ", but '" + panel->gameObject().name +
            "' has a different panel");
  } else if (const engine::GameObject* off = InactiveAbove(panel->gameObject(), u.gameObject())) {
    r.Error("panel '" + panel->gameObject().name + "' would never be created: '" + off->name +
            "' is inactive (only the screens object may start inactive; hide a panel by its container)");
  }
}

// Only panels below the screens object are given the world, and the start screen creates the
// run's entities in it.
void CheckStartPanelPlace(const UIObjects& u, const engine::Handle<UIController>& panel, const engine::FieldReport& r) {
  if (panel && !panel->transform().IsChildOf(u.transform()))
    r.Error("panel '" + panel->gameObject().name + "' must sit on '" + u.gameObject().name +
            "' or below it, where start-up hands the panels the world");
}

// A level without a finish zone still plays; one with a zone must have a holder for every shield
// of the ring, or the bonus game could never get all of them ready.
void CheckBonusPlaces(const SceneObjects& s, const engine::Handle<WinColliderCheck>& zone,
                      const engine::FieldReport& r) {
  if (!s.player || !s.player->playerShields || !zone || !zone->smallGame || !zone->smallGame->shieldPoses) return;
  const engine::Transform& places = *zone->smallGame->shieldPoses;
  const int holders = places.childCount();
  const int shields = static_cast<int>(s.player->playerShields->colors.size());
  if (holders < shields)
    r.Explain("the bonus area has " + std::to_string(holders) + " shield places for " + std::to_string(shields) +
              " shields");
  // The shields fly to the first places in order; one sent to an inactive place is out of sight.
  for (int k = 0; k < std::min(holders, shields); ++k)
    if (!places.GetChild(k)->gameObject().activeSelf())
      r.Explain("the bonus area's shield place '" + places.GetChild(k)->gameObject().name + "' is inactive, but shield " +
                std::to_string(k + 1) + " of " + std::to_string(shields) + " flies to it; the first " +
                std::to_string(shields) + " places must be active");
}

void RegisterFrame() {
  TypeRegistry::Register<EcsStartup>("EcsStartup")
      .Field("m_config", &EcsStartup::m_config).Required("must name a Configuration asset")
      .Field("_camera", &EcsStartup::_camera).Required()
      .Field("_ui", &EcsStartup::_ui).Required()
      .Field("_scene", &EcsStartup::_scene).Required()
      .Field("_analytics", &EcsStartup::_analytics).Required();

  TypeRegistry::Register<SceneObjects>("SceneObjects")
      .Field("player", &SceneObjects::player).Required()
      .Field("winZone", &SceneObjects::winZone).Check(CheckBonusPlaces);

  TypeRegistry::Register<UIObjects>("UIObjects")
      .Field("gameFade", &UIObjects::gameFade).Required().Check(CheckPanel<UIController>)
      .Field("startMenu", &UIObjects::startMenu).Required().Check(CheckPanel<StartMenu>).Check(CheckStartPanelPlace)
      .Field("winMenu", &UIObjects::winMenu).Required().Check(CheckPanel<WinMenu>)
      .Field("looseMenu", &UIObjects::looseMenu).Required().Check(CheckPanel<LooseMenu>)
      .Field("playMenu", &UIObjects::playMenu).Required().Check(CheckPanel<PlayMenu>)
      .Field("miniGameMenu", &UIObjects::miniGameMenu).Required().Check(CheckPanel<UIController>)
      .Field("input", &UIObjects::input).Required();

  TypeRegistry::Register<SmallGame>("SmallGame")
      .Field("shieldPoses", &SmallGame::shieldPoses).Required();

  TypeRegistry::Register<CameraController>("CameraController")
      .Field("camAnim", &CameraController::camAnim).Required()
      .Field("cam", &CameraController::cam);

  TypeRegistry::Register<Analytics>("Analytics");
  TypeRegistry::Register<Loader>("Loader");
}

}  // namespace

void RegisterGameTypes() {
  RegisterAssets();
  RegisterFrame();
  RegisterScreenTypes();
  RegisterPlayerTypes();
  RegisterTurretTypes();
  RegisterWallTypes();
  RegisterSceneryTypes();
  RegisterOutcomeTypes();
}

}  // namespace Dravent
