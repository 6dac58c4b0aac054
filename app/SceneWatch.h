#pragma once
// Scenes as the program loads them, and live reload for level authors (--watch).
//
// SceneSource builds the build list's scenes by build index for SceneManager and keeps, for every
// load, the files it read and, for a load that failed, its mistakes: the runners turn a failed
// load into exit code 1, and the reload knows which files to wait on. FileWatch compares the
// modification times and sizes of a list of files with the last look; polling once or twice a
// second is plenty for a person saving a file, and needs nothing of the platform. LiveReload puts
// the two together between frames: when a file of the current scene changes, the scene is loaded
// again in place; when the new version has mistakes, the running scene stays and the mistakes are
// drawn over it until the files are mended.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/BuildList.h"
#include "engine/assets/SceneLoader.h"

namespace deflect {

class SceneSource {
 public:
  // A load that failed: which scene, and why.
  struct Failure {
    int buildIndex = -1;
    std::string file;
    std::vector<std::string> errors;
    std::vector<std::string> files;  // what the failed load read, so that mending any of them is seen
  };

  // Reads the build file; false with a message naming it when it is broken.
  bool Open(const std::string& buildFile, std::string* error);
  // Makes this source SceneManager's loader. Mistakes of a failed load go to err as they happen.
  void Install(std::ostream& err);
  // Adds a scene file (relative to the assets folder) after the build's scenes; returns its index.
  int Append(const std::string& file);
  // The build index of a scene file (relative to the assets folder, any spelling), or -1.
  int IndexOf(const std::string& file) const;

  // Loads scene buildIndex and records what it read (and its mistakes, when it failed).
  engine::SceneLoadResult Load(int buildIndex);
  // Called with the build index before each scene is built, before anything of it wakes.
  std::function<void(int buildIndex)> beforeBuild;
  // Scenes built so far: a new count is a new scene (a level started, restarted or reloaded).
  long builds() const { return builds_; }

  const std::string& assetsDir() const { return list_.assetsDir; }
  int count() const { return static_cast<int>(list_.scenes.size()); }
  const std::string& file(int buildIndex) const { return list_.scenes[static_cast<size_t>(buildIndex)]; }
  // The files of the last load of buildIndex that succeeded (empty when none did).
  std::vector<std::string> FilesOf(int buildIndex) const;
  // The last failed load, if one happened since the last call; it is handed out once.
  std::optional<Failure> TakeFailure();
  // Whether a load failed and has not been taken yet.
  bool failed() const { return failure_.has_value(); }

 private:
  engine::BuildList list_;
  std::map<int, std::vector<std::string>> loaded_;
  std::optional<Failure> failure_;
  std::ostream* err_ = nullptr;
  long builds_ = 0;
};

class FileWatch {
 public:
  // Watches these files (relative to dir) from their present state on.
  void Watch(const std::string& dir, std::vector<std::string> files);
  // Whether any file changed, appeared or went since the last look; the look is then the new state.
  bool Changed();
  const std::vector<std::string>& files() const { return files_; }

 private:
  struct Stamp {
    bool exists = false;
    std::filesystem::file_time_type time{};
    std::uintmax_t size = 0;
    bool operator==(const Stamp&) const = default;
  };
  Stamp Look(const std::string& file) const;

  std::string dir_;
  std::vector<std::string> files_;
  std::vector<Stamp> stamps_;
};

class LiveReload {
 public:
  explicit LiveReload(SceneSource& source) : source_(source) {}

  // Call between frames, once or twice a second: follows the scene that is current (the game may
  // have loaded another), takes a failed load as mistakes to show, and reloads the scene when one
  // of its files changed. Returns true when a new scene replaced the old one.
  bool Poll(std::ostream& err);
  // The mistakes shown now; empty when the current scene is the one on disk.
  const std::vector<std::string>& mistakes() const { return mistakes_; }
  // The files watched now.
  const std::vector<std::string>& watched() const { return watch_.files(); }

 private:
  void Follow(int buildIndex);
  void Fail(SceneSource::Failure failure, std::ostream& err);

  SceneSource& source_;
  FileWatch watch_;
  int target_ = -1;  // the scene to show: the current one, or the one whose load failed
  std::vector<std::string> mistakes_;
};

// Name of the object that carries the mistakes panel over a scene.
inline constexpr const char* kMistakesPanelName = "[Mistakes]";
// Draws the mistakes in a panel over the scene (replacing one already there); none removes it.
void ShowMistakes(engine::Scene& scene, const std::vector<std::string>& mistakes);

}  // namespace deflect
