#pragma once
// The build list: the game's scenes by build index, read from one file
// (assets/build.json: {"scenes": ["scenes/Loader.json", "scenes/Level1.json"]},
// names relative to the file's folder; index 0 is the loader scene).
#include <iosfwd>
#include <string>
#include <vector>

namespace engine {

// A parsed build list.
struct BuildList {
  std::string assetsDir;            // folder of the build file; scene names are relative to it
  std::vector<std::string> scenes;  // scene files in build order
};

// Reads a build file. On failure returns false with a message naming the file.
bool ReadBuildList(const std::string& path, BuildList& out, std::string* error);

// Reads the build file, loads the project's layer file beside it (layers.json,
// when present) and installs a scene loader in SceneManager that builds scene i
// from the list. A scene with mistakes does not load: its mistakes go to stderr
// and SceneManager::LoadSceneNow returns false. Returns false with a message
// when the build file or the layer file is broken.
bool InstallBuildList(const std::string& path, std::string* error = nullptr);

// Loads every scene of a build file (target is a file), or every scene and
// template file under a folder (target is a folder, searched recursively;
// names inside are relative to the nearest folder up the tree that holds
// build.json, else to the folder itself), and prints every mistake to out,
// once, for the file where it is written. A template that scenes use is
// checked inside the first of them in build order (its references may name
// objects of that scene); a template that no scene uses is checked alone.
// Returns 0 when there is none, 1 otherwise.
int CheckScenes(const std::string& target, std::ostream& out);

}  // namespace engine
