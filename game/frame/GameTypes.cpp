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
      .Field("playerHP", &Configuration::playerHP)
      .Field("inputSensitivity", &Configuration::inputSensitivity)
      .Field("shieldLevitation", &Configuration::shieldLevitation)
      .Field("bulletColors", &Configuration::bulletColors)
      .Field("shieldMoveCurve", &Configuration::shieldMoveCurve)
      .Field("cameraFollowSmoothness", &Configuration::cameraFollowSmoothness)
      .Field("cameraOffset", &Configuration::cameraOffset)
      .Field("shieldFx", &Configuration::shieldFx)
      .OnLoaded([](Configuration& c, LoadContext& ctx) {
        Above(ctx, "playerSpeed", c.playerSpeed, 0.0f, "it is the runner's speed, and without one he never reaches the finish");
        AtLeast(ctx, "playerHP", c.playerHP, 1, "it is the runner's hit points, and only exactly 0 ends the run");
        AtLeast(ctx, "cameraFollowSmoothness", c.cameraFollowSmoothness, 0.0f, "it is the camera's smoothing time");
      });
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
void RequireKind(LoadContext& ctx, const char* field, const engine::Handle<UIController>& panel,
                 const engine::GameObject& screens) {
  Require(ctx, field, panel);
  if (!panel) return;
  if (!dynamic_cast<Want*>(panel.Get())) {
    ctx.Error(std::string("'") + field + "' must name a " + TypeRegistry::NameOf(typeid(Want)) + ", but '" +
              panel->gameObject().name + "' has a different panel");
  } else if (const engine::GameObject* off = InactiveAbove(panel->gameObject(), screens)) {
    ctx.Error(std::string("'") + field + "' panel '" + panel->gameObject().name + "' would never be created: '" +
              off->name + "' is inactive (only the screens object may start inactive; hide a panel by its container)");
  }
}

void RegisterFrame() {
  TypeRegistry::Register<EcsStartup>("EcsStartup")
      .Field("m_config", &EcsStartup::m_config)
      .Field("_camera", &EcsStartup::_camera)
      .Field("_ui", &EcsStartup::_ui)
      .Field("_scene", &EcsStartup::_scene)
      .Field("_analytics", &EcsStartup::_analytics)
      .OnLoaded([](EcsStartup& s, LoadContext& ctx) {
        if (!s.m_config) ctx.Error("'m_config' must name a Configuration asset");
        Require<CameraController>(ctx, "_camera", s._camera);
        Require<UIObjects>(ctx, "_ui", s._ui);
        Require<SceneObjects>(ctx, "_scene", s._scene);
        Require<Analytics>(ctx, "_analytics", s._analytics);
      });

  TypeRegistry::Register<SceneObjects>("SceneObjects")
      .Field("player", &SceneObjects::player)
      .Field("winZone", &SceneObjects::winZone)
      .OnLoaded([](SceneObjects& s, LoadContext& ctx) {
        Require<Player>(ctx, "player", s.player);
        // A level without a finish zone still plays; one with a zone must have a holder for every
        // shield of the ring, or the bonus game could never get all of them ready.
        if (s.player && s.player->playerShields && s.winZone && s.winZone->smallGame &&
            s.winZone->smallGame->shieldPoses) {
          const engine::Transform& places = *s.winZone->smallGame->shieldPoses;
          const int holders = places.childCount();
          const int shields = static_cast<int>(s.player->playerShields->colors.size());
          if (holders < shields)
            ctx.Error("'winZone': the bonus area has " + std::to_string(holders) + " shield places for " +
                      std::to_string(shields) + " shields");
          // The shields fly to the first places in order; one sent to an inactive place is out of sight.
          for (int k = 0; k < std::min(holders, shields); ++k)
            if (!places.GetChild(k)->gameObject().activeSelf())
              ctx.Error("'winZone': the bonus area's shield place '" + places.GetChild(k)->gameObject().name +
                        "' is inactive, but shield " + std::to_string(k + 1) + " of " + std::to_string(shields) +
                        " flies to it; the first " + std::to_string(shields) + " places must be active");
        }
      });

  TypeRegistry::Register<UIObjects>("UIObjects")
      .Field("gameFade", &UIObjects::gameFade)
      .Field("startMenu", &UIObjects::startMenu)
      .Field("winMenu", &UIObjects::winMenu)
      .Field("looseMenu", &UIObjects::looseMenu)
      .Field("playMenu", &UIObjects::playMenu)
      .Field("miniGameMenu", &UIObjects::miniGameMenu)
      .Field("input", &UIObjects::input)
      .OnLoaded([](UIObjects& u, LoadContext& ctx) {
        const engine::GameObject& screens = u.gameObject();
        RequireKind<UIController>(ctx, "gameFade", u.gameFade, screens);
        RequireKind<StartMenu>(ctx, "startMenu", u.startMenu, screens);
        RequireKind<WinMenu>(ctx, "winMenu", u.winMenu, screens);
        RequireKind<LooseMenu>(ctx, "looseMenu", u.looseMenu, screens);
        RequireKind<PlayMenu>(ctx, "playMenu", u.playMenu, screens);
        RequireKind<UIController>(ctx, "miniGameMenu", u.miniGameMenu, screens);
        Require<PlayerController>(ctx, "input", u.input);
        // Only panels below the screens object are given the world, and the start screen
        // creates the run's entities in it.
        if (u.startMenu && !u.startMenu->transform().IsChildOf(screens.transform()))
          ctx.Error("'startMenu' panel '" + u.startMenu->gameObject().name + "' must sit on '" + screens.name +
                    "' or below it, where start-up hands the panels the world");
      });

  TypeRegistry::Register<SmallGame>("SmallGame")
      .Field("shieldPoses", &SmallGame::shieldPoses)
      .OnLoaded([](SmallGame& g, LoadContext& ctx) { Require<engine::Transform>(ctx, "shieldPoses", g.shieldPoses); });

  TypeRegistry::Register<CameraController>("CameraController")
      .Field("camAnim", &CameraController::camAnim)
      .Field("cam", &CameraController::cam)
      .OnLoaded([](CameraController& c, LoadContext& ctx) { Require<engine::Animator>(ctx, "camAnim", c.camAnim); });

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
