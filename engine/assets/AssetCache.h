#pragma once
// What one scene load has read of the assets folder: every JSON file parsed
// once, every asset loaded once and shared, under one spelling of its name.
// Also the rule that a scene reads only files inside that folder.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::sceneload {

// Whether a file name stays inside the assets folder: a scene must not read arbitrary files.
bool InsideAssets(const std::string& name);
// The mistake reported for a name that leaves the folder.
std::string OutsideAssetsMessage(const std::string& name);
// The one spelling of a file name that the cache keys on, so that "./colors/Red.json"
// and "colors//Red.json" are the file "colors/Red.json", loaded once and shared.
// A name that leaves the folder is kept as written, to be refused as written.
std::string Canonical(const std::string& name);

class AssetCache {
 public:
  explicit AssetCache(std::string assetsDir) : assetsDir_(std::move(assetsDir)) {}

  // A parsed JSON file, read once per load; nullptr with problem saying why
  // (outside the folder, cannot be opened, bad JSON). A failure is kept too.
  const nlohmann::json* Peek(const std::string& name, std::string& problem);
  // Full path of a file inside the folder; false for a name that leaves it.
  bool FullPath(const std::string& name, std::string& fullPath) const;
  // Every file name read or tried, sorted.
  std::vector<std::string> FilesRead() const;

  // An asset already loaded (or refused: a null pointer), by kind and canonical name; nullptr when not tried.
  const std::shared_ptr<const void>* FindAsset(std::type_index type, const std::string& name) const;
  // Whether the asset is being loaded, so that a file reaching it again refers to itself.
  bool Loading(std::type_index type, const std::string& name) const;
  // Marks the asset as being loaded.
  void BeginAsset(std::type_index type, const std::string& name);
  // Keeps what the load of a begun asset gave, also nullptr, so that it is tried once.
  void EndAsset(std::type_index type, const std::string& name, std::shared_ptr<const void> asset);

 private:
  struct ParsedFile {
    std::shared_ptr<nlohmann::json> json;  // nullptr when unreadable
    std::string problem;
  };
  using AssetKey = std::pair<std::type_index, std::string>;

  std::string assetsDir_;
  std::unordered_map<std::string, ParsedFile> files_;
  std::map<AssetKey, std::shared_ptr<const void>> assets_;
  std::set<AssetKey> loading_;
};

}  // namespace engine::sceneload
