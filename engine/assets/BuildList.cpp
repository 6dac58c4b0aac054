#include "engine/assets/BuildList.h"

#include <algorithm>
#include <string>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/assets/JsonFile.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/Diagnostics.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

bool LoadLayersBeside(const std::string& dir, std::string* error) {
  fs::path layers = fs::path(dir) / "layers.json";
  std::error_code ec;
  // Only a name that is not there at all means "no layer file"; anything else
  // there (a folder, a file that cannot be read) is reported by the reader.
  if (fs::symlink_status(layers, ec).type() == fs::file_type::not_found) return true;
  return Layers::Load(layers.string(), error);
}

std::string Reason(const std::error_code& ec) { return ec.message(); }

// Every ".json" file under dir, sorted. Every folder is walked with the
// error-reporting calls: a folder that cannot be read, and a ".json" name that
// cannot be looked at (a link loop, a dangling link), become mistakes rather
// than a silently shorter walk. Links to folders are not followed, so a link
// loop cannot make the walk endless; links to files are read like files.
std::vector<fs::path> JsonFilesUnder(const fs::path& dir, const fs::path& root,
                                     const std::function<void(const std::string&)>& report) {
  // Lexically: resolving links to name a link loop would fail on the loop itself.
  auto shown = [&](const fs::path& p) {
    const fs::path rel = p.lexically_relative(root);
    return rel.empty() || rel == "." ? p.generic_string() : rel.generic_string();
  };
  std::vector<fs::path> files;
  std::vector<fs::path> pending{dir};
  while (!pending.empty()) {
    const fs::path folder = std::move(pending.back());
    pending.pop_back();
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      const fs::path& p = it->path();
      std::error_code linkEc, statEc;
      const fs::file_status own = it->symlink_status(linkEc);
      if (!linkEc && own.type() == fs::file_type::directory) {
        pending.push_back(p);
        continue;
      }
      if (p.extension() != ".json") continue;
      const fs::file_status target = it->status(statEc);
      if (linkEc || statEc) report(shown(p) + ": cannot look at the file: " + Reason(linkEc ? linkEc : statEc));
      else if (target.type() == fs::file_type::regular) files.push_back(p);
      else if (target.type() != fs::file_type::directory) report(shown(p) + ": is not a regular file");
    }
    if (ec) report(shown(folder) + ": cannot read the folder: " + Reason(ec));
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Scenes of the build list first, in build order, then the others as found: a
// template is checked inside the first scene that uses it, so that is the
// scene of the lowest build index.
void InBuildOrder(const std::string& assetsDir, std::vector<std::string>& scenes) {
  BuildList list;
  if (!ReadBuildList((fs::path(assetsDir) / "build.json").string(), list, nullptr)) return;
  auto rank = [&](const std::string& s) {
    const std::string name = fs::path(s).lexically_normal().generic_string();
    for (size_t i = 0; i < list.scenes.size(); ++i)
      if (fs::path(list.scenes[i]).lexically_normal().generic_string() == name) return i;
    return list.scenes.size();
  };
  std::stable_sort(scenes.begin(), scenes.end(),
                   [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
}

// Loads the scenes, then the templates that no scene uses, and reports each
// mistake once, for the file where it is written. A template that a scene
// uses is checked inside the first such scene (in the order given), where its
// references into that scene resolve: checked alone it would report those as
// mistakes. A mistake in a template, or in a colour or material file, comes
// up in every scene (and every instance) that uses it: only its first
// appearance is kept.
void CheckEachMistakeOnce(const SceneLoader& loader, const std::vector<std::string>& scenes,
                          const std::vector<std::string>& templates,
                          const std::function<void(const std::string&)>& report) {
  std::set<std::string> seen, used;
  auto reportOnce = [&](const SceneLoadResult& r, const std::string& own) {
    for (size_t i = 0; i < r.errors.size(); ++i) {
      const LoadMistake* m = i < r.mistakes.size() ? &r.mistakes[i] : nullptr;
      if (m && m->file != own &&
          !seen.insert(m->file + '\n' + m->path + '\n' + m->field + '\n' + m->message).second)
        continue;
      report(r.errors[i]);
    }
    used.insert(r.files.begin(), r.files.end());
  };
  for (const std::string& s : scenes) reportOnce(loader.Load(s), fs::path(s).lexically_normal().generic_string());
  for (const std::string& t : templates) {
    if (used.count(fs::path(t).lexically_normal().generic_string())) continue;
    reportOnce(loader.CheckTemplateParts(t), fs::path(t).lexically_normal().generic_string());
  }
}
}  // namespace

bool ReadBuildList(const std::string& path, BuildList& out, std::string* error) {
  auto fail = [&](const std::string& msg) {
    if (error) *error = path + ": " + msg;
    return false;
  };
  nlohmann::json j;
  std::string problem;
  if (!ReadJsonFileFor("the build file", path, j, problem)) return fail(problem);
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
    return fail("a build file is {\"scenes\": [\"scenes/Loader.json\", ...]}");
  for (auto& [key, value] : j.items())
    if (key != "scenes") return fail("unknown key '" + key + "' (a build file has only \"scenes\")");
  BuildList list;
  list.assetsDir = fs::path(path).parent_path().string();
  if (list.assetsDir.empty()) list.assetsDir = ".";
  for (size_t i = 0; i < j["scenes"].size(); ++i) {
    const auto& s = j["scenes"][i];
    if (!s.is_string() || s.get_ref<const std::string&>().empty())
      return fail("scene " + std::to_string(i) + " must be a file name, got " + s.dump());
    list.scenes.push_back(s.get<std::string>());
  }
  if (list.scenes.empty()) return fail("the build has no scenes (scene 0 is the loader)");
  out = std::move(list);
  return true;
}

bool InstallBuildList(const std::string& path, std::string* error) {
  BuildList list;
  if (!ReadBuildList(path, list, error)) return false;
  if (!LoadLayersBeside(list.assetsDir, error)) return false;
  SceneLoader loader(list.assetsDir);
  int count = static_cast<int>(list.scenes.size());
  SceneManager::SetLoader(
      [loader, scenes = list.scenes](int buildIndex) -> std::unique_ptr<Scene> {
        SceneLoadResult r = loader.Load(scenes[static_cast<size_t>(buildIndex)], buildIndex);
        for (const std::string& e : r.errors) Diagnose(DiagLevel::Error, "", e);
        if (!r.scene)
          Diagnose(DiagLevel::Error, "",
                   "scene " + std::to_string(buildIndex) + " (" + scenes[static_cast<size_t>(buildIndex)] +
                       ") was not loaded: " + std::to_string(r.errors.size()) + " mistake(s)");
        return std::move(r.scene);
      },
      count);
  return true;
}

namespace {
// Names in scenes are relative to the assets folder: the nearest folder up the
// tree from dir with a build file, else dir itself.
fs::path AssetsRootOf(const fs::path& dir, const std::function<void(const std::string&)>& report) {
  for (fs::path p = dir; !p.empty(); p = p.parent_path()) {
    std::error_code buildEc;
    const fs::file_status build = fs::symlink_status(p / "build.json", buildEc);
    if (build.type() != fs::file_type::not_found && build.type() != fs::file_type::none) {
      // The game reads this file first; a folder or a fifo in its place would stop it.
      if (!fs::is_regular_file(p / "build.json", buildEc))
        report((p / "build.json").string() + ": is not a regular file, so the game cannot read its build list");
      return p;
    }
    if (p == p.parent_path()) break;
  }
  return dir;
}
}  // namespace

int CheckScenes(const std::string& target, std::ostream& out) {
  size_t mistakes = 0;
  auto report = [&](const std::string& e) {
    out << "error: " << e << "\n";
    ++mistakes;
  };
  std::error_code ec;
  const fs::file_status what = fs::status(target, ec);
  if (what.type() == fs::file_type::not_found) {
    report(target + ": no such file or folder");
    return 1;
  }
  if (ec) {
    report(target + ": cannot look at it: " + Reason(ec));
    return 1;
  }
  std::vector<std::string> scenes, templates;
  std::string assetsDir;
  nlohmann::json single;
  std::string singleProblem;
  const bool isScene = what.type() == fs::file_type::regular &&
                       ReadJsonFile(target, single, singleProblem) == JsonFileStatus::Ok && single.is_object() &&
                       single.contains("objects");
  if (isScene) {
    // One scene file, checked with the assets folder it lies in, as the game would load it.
    fs::path file = fs::absolute(target, ec);
    if (ec) file = target;
    const fs::path root = AssetsRootOf(file.parent_path(), report);
    std::error_code relEc;
    const fs::path rel = fs::relative(file, root, relEc);
    assetsDir = root.string();
    scenes.push_back(relEc ? file.generic_string() : rel.generic_string());
  } else if (what.type() != fs::file_type::directory) {
    // Any other file is a build file; the reader says what is wrong with a fifo or a device.
    BuildList list;
    std::string err;
    if (!ReadBuildList(target, list, &err)) {
      if (single.is_object() && single.size() == 1 && single.contains("object"))
        err = target + ": is a template, which is checked inside the scenes that use it: check its folder instead";
      report(err);
      return 1;
    }
    assetsDir = list.assetsDir;
    scenes = list.scenes;
  } else {
    fs::path dir = fs::absolute(target, ec);
    if (ec) dir = target;
    const fs::path root = AssetsRootOf(dir, report);
    assetsDir = root.string();
    for (const fs::path& f : JsonFilesUnder(dir, root, report)) {
      std::error_code relEc;
      fs::path relPath = fs::relative(f, root, relEc);
      const std::string rel = relEc ? f.generic_string() : relPath.generic_string();
      nlohmann::json j;
      std::string problem;
      if (!ReadJsonFileFor("the file", f.string(), j, problem)) {
        report(rel + ": " + problem);
        continue;
      }
      // Colour, configuration, curve, layer and build files are checked by the
      // scenes that use them.
      if (j.is_object() && j.contains("objects")) scenes.push_back(rel);
      else if (j.is_object() && j.size() == 1 && j.contains("object")) templates.push_back(rel);
    }
  }
  std::string layerError;
  if (!LoadLayersBeside(assetsDir, &layerError)) report(layerError);
  SceneLoader loader(assetsDir);
  InBuildOrder(assetsDir, scenes);
  CheckEachMistakeOnce(loader, scenes, templates, report);
  out << (scenes.size() + templates.size()) << " file(s) checked, " << mistakes << " mistake(s)\n";
  return mistakes == 0 ? 0 : 1;
}

}  // namespace engine
