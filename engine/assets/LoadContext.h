#pragma once
// The side of a scene load that field loaders talk to: where mistakes go, the
// field path that messages carry, references resolved once the tree is built,
// and the assets folder.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>

#include <nlohmann/json.hpp>

namespace engine {

class GameObject;
using Json = nlohmann::json;

// What a field loader can ask of the scene load in progress. The loader keeps
// the current file, object path and field, so messages only say what is wrong.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // Reports a mistake at the current file, object path and field; loading goes on.
  virtual void Error(const std::string& message) = 0;
  // Reports a mistake of the named field ("birds" or "birds[2]") from a check after loading: the
  // message is Error's, and the load may blame the file that set the field, or say nothing when
  // the field's own value was refused already.
  virtual void FieldError(const std::string& field, const std::string& message) {
    (void)field;
    Error(message);
  }
  // Whether a colour being loaded must give its alpha; LoadFields sets it for each field.
  bool colorNeedsAlpha = false;
  // Enters a field name (or an element, "[3]") for messages; pair with PopField.
  virtual void PushField(const std::string& name) = 0;
  // Leaves the field entered last.
  virtual void PopField() = 0;
  // Resolves a path once the whole tree is built. `assign` gets the object the
  // path names and returns false, with the reason, when it is the wrong kind.
  // A path that ends in ".json" names a template file: its stored root object.
  virtual void DeferReference(const std::string& path,
                              std::function<bool(GameObject& target, std::string& why)> assign) = 0;
  // Runs fn after every reference is resolved, with this field's location for messages.
  virtual void AfterReferences(std::function<void(LoadContext&)> fn) = 0;
  // The asset of a registered kind, loaded once per scene load and shared; nullptr after an error.
  virtual std::shared_ptr<const void> LoadAsset(std::type_index type, const std::string& name) = 0;
  // Reads and parses a JSON file of the assets folder; reports and returns false on failure.
  virtual bool ReadJson(const std::string& name, Json& out) = 0;
  // Full path of a file of the assets folder; reports names that leave the folder.
  virtual bool AssetPath(const std::string& name, std::string& fullPath) = 0;
};

// Enters a field for messages for the life of the scope.
class FieldScope {
 public:
  FieldScope(LoadContext& ctx, const std::string& name) : ctx_(ctx) { ctx_.PushField(name); }
  ~FieldScope() { ctx_.PopField(); }
  FieldScope(const FieldScope&) = delete;
  FieldScope& operator=(const FieldScope&) = delete;

 private:
  LoadContext& ctx_;
};

}  // namespace engine
