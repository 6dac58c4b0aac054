/*
 * Reads the assets folder for one scene load and remembers each outcome, failures included. A file
 * name is first checked to stay inside the folder and reduced to one spelling; that spelling keys
 * the table of parsed files, so a second request touches no disk. When a file is not there, the
 * error message gains a hint from a bounded listing of the folders around it. Loaded assets sit in
 * a separate table keyed by type and name, where a load is marked as begun before it runs and its
 * result replaces the mark.
 */
#include "engine/assets/AssetCache.h"

#include <algorithm>
#include <filesystem>

#include "engine/assets/JsonFile.h"
#include "engine/assets/NameSuggestion.h"
#include "engine/assets/TypeRegistry.h"

namespace engine::sceneload {

namespace fs = std::filesystem;

namespace {

// A folder with more files than this is not listed in a message; the nearest name still is.
constexpr size_t kListedFiles = 12;
// Names looked at in one folder, so that a message costs little whatever the folder holds.
constexpr size_t kLookedAt = 4096;

// For a file name that names nothing: the nearest file of its folder with its extension, and
// the whole list when it is short (the colours there are), or that the folder itself is missing.
std::string NearbyFiles(const std::string& assetsDir, const std::string& key) {
  const fs::path rel(key);
  const fs::path folder = rel.parent_path();
  std::error_code ec;
  if (!fs::is_directory(fs::path(assetsDir) / folder, ec)) {
    // The first part of the path that is missing, and the nearest folder in its place.
    fs::path have;
    std::string missing;
    // For "colors/warm/Red.json" with only "colors" present, the walk ends with have = "colors"
    // and missing = "warm", so the folders inside "colors" are the candidates.
    for (const fs::path& part : folder) {
      if (!fs::is_directory(fs::path(assetsDir) / have / part, ec)) {
        missing = part.string();
        break;
      }
      have /= part;
    }
    std::vector<std::string> folders;
    fs::directory_iterator it(fs::path(assetsDir) / have, ec), end;
    // A failed open or step sets ec and ends the loop, so an unreadable folder just gives fewer
    // suggestions.
    for (size_t looked = 0; !ec && it != end && looked < kLookedAt; it.increment(ec), ++looked) {
      std::error_code kind;
      if (it->is_directory(kind)) folders.push_back(it->path().filename().string());
    }
    std::sort(folders.begin(), folders.end());
    const std::string near = NearestName(missing, folders);
    const fs::path wanted = have / missing;
    return "; there is no folder '" + wanted.generic_string() + "' in the assets folder" +
           (near.empty() ? "" : "; did you mean '" + (have / near).generic_string() + "'?");
  }
  std::vector<std::string> names;
  fs::directory_iterator it(fs::path(assetsDir) / folder, ec), end;
  for (size_t looked = 0; !ec && it != end && looked < kLookedAt; it.increment(ec), ++looked) {
    std::error_code kind;
    // An entry whose kind cannot be determined stays in the list, since is_directory returns false
    // on error.
    if (it->path().extension() == rel.extension() && !it->is_directory(kind))
      names.push_back(it->path().filename().string());
  }
  // Directory order is unspecified; sorting keeps the message the same from run to run.
  std::sort(names.begin(), names.end());
  const std::string prefix = folder.empty() ? "" : folder.generic_string() + "/";
  std::string out;
  const std::string near = NearestName(rel.filename().string(), names);
  if (!near.empty()) out += "; did you mean '" + prefix + near + "'?";
  if (names.empty()) {
    out += " (" + (prefix.empty() ? std::string("the assets folder") : "'" + prefix + "'") + " holds no " +
           rel.extension().string() + " file)";
  } else if (names.size() <= kListedFiles) {
    out += " (" + (prefix.empty() ? std::string("the assets folder") : "'" + prefix + "'") + " holds ";
    for (size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + names[i];
    out += ")";
  }
  return out;
}

}  // namespace

bool InsideAssets(const std::string& name) {
  fs::path p(name);
  // On Windows "C:Red.json" counts as relative yet names a drive, and joining it could replace the
  // assets folder, hence the root name test.
  if (name.empty() || !p.is_relative() || p.has_root_name()) return false;
  // Whole parts are compared: "a..b.json" passes, while "colors/../Red.json" is refused although
  // it would resolve inside.
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

std::string OutsideAssetsMessage(const std::string& name) {
  return "the file name '" + name + "' must be relative to the assets folder and stay inside it";
}

std::string Canonical(const std::string& name) {
  return InsideAssets(name) ? fs::path(name).lexically_normal().generic_string() : name;
}

const nlohmann::json* AssetCache::Peek(const std::string& name, std::string& problem) {
  const std::string key = Canonical(name);
  auto it = files_.find(key);
  if (it == files_.end()) {
    ParsedFile f;
    if (!InsideAssets(name)) {
      f.problem = OutsideAssetsMessage(name);
    } else {
      auto json = std::make_shared<nlohmann::json>();
      std::string why;
      switch (ReadJsonFile((fs::path(assetsDir_) / key).string(), *json, why)) {
        // Only a successful read stores the document; otherwise json stays null and problem holds
        // the reason.
        case JsonFileStatus::Ok: f.json = std::move(json); break;
        case JsonFileStatus::CannotOpen: {
          f.problem = "cannot open the file '" + name + "': " + why;
          std::error_code ec;
          // symlink_status does not follow links, so a dangling link counts as present and gets no
          // suggestions.
          if (fs::symlink_status(fs::path(assetsDir_) / key, ec).type() == fs::file_type::not_found)
            f.problem += NearbyFiles(assetsDir_, key);
          break;
        }
        case JsonFileStatus::Malformed: f.problem = "bad JSON in '" + name + "': " + why; break;
      }
    }
    it = files_.emplace(key, std::move(f)).first;
  }
  // Overwritten on every call, and empty after a success. A remembered failure quotes the spelling
  // that was asked for first.
  problem = it->second.problem;
  return it->second.json.get();
}

bool AssetCache::FullPath(const std::string& name, std::string& fullPath) const {
  if (!InsideAssets(name)) return false;
  fullPath = (fs::path(assetsDir_) / Canonical(name)).string();
  return true;
}

std::vector<std::string> AssetCache::FilesRead() const {
  std::vector<std::string> names;
  for (const auto& [name, parsed] : files_) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

const std::shared_ptr<const void>* AssetCache::FindAsset(std::type_index type, const std::string& name) const {
  // The name is compared as given, so callers pass the canonical spelling. Map nodes do not move,
  // so the returned pointer survives later insertions.
  auto it = assets_.find({type, name});
  return it == assets_.end() ? nullptr : &it->second;
}

bool AssetCache::Loading(std::type_index type, const std::string& name) const {
  return loading_.count({type, name}) > 0;
}

void AssetCache::BeginAsset(std::type_index type, const std::string& name) { loading_.insert({type, name}); }

void AssetCache::EndAsset(std::type_index type, const std::string& name, std::shared_ptr<const void> asset) {
  loading_.erase({type, name});
  // Assignment rather than insertion: ending the same asset again replaces the earlier result.
  assets_[{type, name}] = std::move(asset);
}

}  // namespace engine::sceneload
