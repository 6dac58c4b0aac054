// A scene and the templates it uses, several files in one input (fuzz/Archive.h), unpacked into
// a folder of the real assets folder and loaded as a level would be, checked as --check-scenes
// checks a folder, and, when it loads, played for half a second. Faults that need more than one
// file are reached here: templates that include each other, chains and trees of templates, a
// template named by a misspelt path, links and fifos among the files. Whatever the files, the
// load returns a scene or names its mistakes, and the check of the folder reports them too.
#include <ostream>
#include <streambuf>
#include <string>

#include "engine/assets/BuildList.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/JsonFile.h"
#include "engine/save/Prefs.h"
#include "fuzz/Archive.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/HeadlessPlay.h"

namespace {

constexpr long kFrames = 30;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartScenePlay();
  fuzz::InstallGameBuildList();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::fs::path& assets = fuzz::AssetsMirror();
  const fuzz::fs::path folder = assets / "fuzz";
  fuzz::ClearFolder(folder);
  const std::vector<fuzz::ArchiveEntry> entries = fuzz::ParseArchive(data, size, "scene.json");
  fuzz::UnpackArchive(entries, folder);

  fuzz::NullBuffer sink;
  std::ostream quiet(&sink);
  engine::SceneLoader loader(assets.string());
  engine::SceneLoadResult result = loader.Load("fuzz/scene.json");
  if (!result.scene && result.errors.empty()) fuzz::Fail("a scene did not load and no mistake was named");
  if (result.scene && !result.errors.empty()) fuzz::Fail("a scene loaded with mistakes: " + result.errors.front());

  // The folder checked as an author would check it, which also checks alone each template that
  // the scene does not use: a scene that did not load is a mistake there.
  nlohmann::json parsed;
  std::string problem;
  const bool isScene = engine::ReadJsonFile((folder / "scene.json").string(), parsed, problem) ==
                           engine::JsonFileStatus::Ok &&
                       parsed.is_object() && parsed.contains("objects");
  const int checked = engine::CheckScenes(folder.string(), quiet);
  if (isScene && !result.scene && checked == 0) fuzz::Fail("--check-scenes passed a scene that does not load");

  if (result.scene) {
    engine::Prefs::Reload();
    fuzz::InstallGameBuildList();
    deflect::Startup startup;
    fuzz::PlayHeadless(std::move(result.scene), kFrames, startup);
  }
  engine::SceneManager::Shutdown();
  return 0;
}
