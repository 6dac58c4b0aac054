// One scene file's bytes through the strict loader, against the real assets folder and every type
// the game registers: whatever the bytes, the load returns a scene or names its mistakes, and the
// same file read as a template does too.
#include <string>

#include "engine/assets/SceneLoader.h"
#include "engine/core/Layers.h"
#include "fuzz/FuzzSupport.h"
#include "game/frame/GameState.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  Dravent::InstallGame();
  std::string error;
  if (!engine::Layers::Load(std::string(DEFLECT_ASSETS_DIR) + "/layers.json", &error)) fuzz::Fail(error);
  fuzz::AssetsMirror();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::fs::path& assets = fuzz::AssetsMirror();
  fuzz::WriteBytes(assets / "fuzz" / "input.json", data, size);
  engine::SceneLoader loader(assets.string());
  engine::SceneLoadResult result = loader.Load("fuzz/input.json");
  if (!result.scene && result.errors.empty()) fuzz::Fail("a scene did not load and no mistake was named");
  if (result.scene && !result.errors.empty()) fuzz::Fail("a scene loaded with mistakes: " + result.errors.front());
  loader.CheckTemplate("fuzz/input.json");
  return 0;
}
