/*
 * Keeps parsed files and loaded assets in two separate maps, both filled on first request. File
 * names are checked and normalised here before they become keys or paths. Asset names are used as
 * given, so callers must pass the canonical spelling. An asset load runs FindAsset, Loading,
 * BeginAsset, then EndAsset, which also has to follow a failed load or the asset stays marked as
 * loading.
 */
#include "engine/assets/AssetCache.h"

#include <algorithm>
#include <filesystem>

#include "engine/assets/JsonFile.h"

namespace engine::sceneload {

namespace fs = std::filesystem;

bool InsideAssets(const std::string& name) {
  fs::path p(name);
  // On Windows "C:a.json" counts as relative yet names a drive, hence the root name test.
  if (name.empty() || !p.is_relative() || p.has_root_name()) return false;
  // Judged by spelling alone: "a/../b.json" is refused although it would end up inside.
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
        case JsonFileStatus::Ok: f.json = std::move(json); break;
        case JsonFileStatus::CannotOpen: f.problem = "cannot open the file '" + name + "': " + why; break;
        case JsonFileStatus::Malformed: f.problem = "bad JSON in '" + name + "': " + why; break;
      }
    }
    // Failures are stored too, so a later request under another spelling gets the message with the
    // first one.
    it = files_.emplace(key, std::move(f)).first;
  }
  // Overwrites the caller's text on success as well, leaving it empty.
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

// Two levels of null: a null result means not tried, a pointer to an empty shared_ptr means
// refused.
const std::shared_ptr<const void>* AssetCache::FindAsset(std::type_index type, const std::string& name) const {
  auto it = assets_.find({type, name});
  return it == assets_.end() ? nullptr : &it->second;
}

bool AssetCache::Loading(std::type_index type, const std::string& name) const {
  return loading_.count({type, name}) > 0;
}

void AssetCache::BeginAsset(std::type_index type, const std::string& name) { loading_.insert({type, name}); }

void AssetCache::EndAsset(std::type_index type, const std::string& name, std::shared_ptr<const void> asset) {
  loading_.erase({type, name});
  assets_[{type, name}] = std::move(asset);
}

}  // namespace engine::sceneload
