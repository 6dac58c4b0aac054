// A scene file's bytes loaded as a level would be and played for a second and a half through the
// headless runner, with a tap and a drag from an input script: whatever loads must run without a
// crash, a sanitizer report or a hang. The real build list is installed, so a scene that asks for
// another by build index gets the game's own.
#include <ostream>
#include <streambuf>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/SceneLoader.h"
#include "engine/save/Prefs.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/HeadlessPlay.h"
#include "game/frame/GameState.h"

namespace {

constexpr long kFrames = 90;

// A tap on the middle of the screen, then a drag across it, as a player starts and steers.
const char* const kTapAndDrag = R"([
  {"frame": 2, "type": "down", "x": 540, "y": 1200}, {"frame": 3, "type": "up", "x": 540, "y": 1200},
  {"frame": 10, "type": "down", "x": 300, "y": 1500}, {"frame": 14, "type": "move", "x": 500, "y": 1480},
  {"frame": 18, "type": "move", "x": 800, "y": 1460}, {"frame": 24, "type": "move", "x": 200, "y": 1500},
  {"frame": 30, "type": "up", "x": 200, "y": 1500}])";

engine::InputScript TapAndDrag() {
  std::string error;
  auto script = engine::InputScript::FromJson(nlohmann::json::parse(kTapAndDrag), "tap and drag", &error);
  if (!script) fuzz::Fail(error);
  return *script;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartScenePlay();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::fs::path& assets = fuzz::AssetsMirror();
  fuzz::WriteBytes(assets / "fuzz" / "input.json", data, size);
  // Every run starts from a first launch: no progress kept from the last input.
  std::error_code ec;
  fuzz::fs::remove(engine::Prefs::FilePath(), ec);
  engine::Prefs::Reload();
  fuzz::InstallGameBuildList();

  engine::SceneLoadResult result = engine::SceneLoader(assets.string()).Load("fuzz/input.json");
  if (result.scene) {
    deflect::Startup startup;
    startup.script = TapAndDrag();
    fuzz::PlayHeadless(std::move(result.scene), kFrames, startup);
  }
  engine::SceneManager::Shutdown();
  return 0;
}
