#pragma once
// Shared by the game's test programs.
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

#include "engine/assets/SceneLoader.h"
#include "engine/core/Scene.h"
#include "game/frame/GameState.h"

namespace Dravent::testing {

// Registers every engine and game type once per test program.
inline void RegisterEverything() {
  static const bool done = (InstallGame(), true);
  (void)done;
}

// The project's assets folder with a suite's own data beside it as "testdata", so test scenes
// can instance the real templates (the loader reads nothing outside its folder). The folder
// holds only links and goes away when the test program ends.
class AssetsWithTestData {
 public:
  explicit AssetsWithTestData(const std::filesystem::path& assets, const std::filesystem::path& testData) {
    namespace fs = std::filesystem;
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("deflect-test-assets-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir_);
    for (const auto& entry : fs::directory_iterator(assets)) fs::create_symlink(entry.path(), dir_ / entry.path().filename());
    fs::create_symlink(testData, dir_ / "testdata");
  }
  ~AssetsWithTestData() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);  // removes the links, never what they point at
  }
  AssetsWithTestData(const AssetsWithTestData&) = delete;
  std::string path() const { return dir_.string(); }

 private:
  std::filesystem::path dir_;
};

// Loads testdata/scenes/`file` of an assets folder made by AssetsWithTestData and makes it the
// active scene, its clock reset. Thrown rather than asserted: a test must not go on to use a scene
// that never loaded; the message is the loader's first.
inline engine::Scene& LoadActiveTestScene(const std::string& assetsDir, const std::string& file) {
  engine::SceneLoader loader(assetsDir);
  engine::SceneLoadResult r = loader.Load("testdata/scenes/" + file);
  if (!r.scene) throw std::runtime_error(r.errors.empty() ? "the scene did not load" : r.errors.front());
  engine::Scene& s = *r.scene;
  engine::SceneManager::SetActiveScene(std::move(r.scene));
  engine::FrameLoop::Reset();
  return s;
}

}  // namespace Dravent::testing
