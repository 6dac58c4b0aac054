#pragma once
// Scene files and templates: building a Scene from JSON, strictly.
//
// A scene file is {"name": "Level1", "objects": [object, ...]}; a template file
// is {"object": object}. docs/scenes.md is the authors' guide to the format.
// Every mistake of a load is collected (file, object path, field, what is
// wrong) and a scene with any mistake is not returned.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"

namespace engine {

// Name of the inactive root object under which a scene keeps the templates its
// fields refer to, ready for Scene::Instantiate.
inline constexpr const char* kTemplateRootName = "[Templates]";

// Limits of one load, each far above any real level (the largest shipped level nests templates
// 4 deep, objects 9 deep, and builds about 1,500 objects). Building recurses once per object
// level and once per template, so the first two keep a hostile chain of files from exhausting
// the stack; the third keeps templates that hold several instances of the next (which multiply
// with every file) from costing minutes and gigabytes. A load that passes one reports it once,
// with the chain of files, and builds nothing more.
inline constexpr int kMaxTemplateNesting = 16;  // instances inside instances
inline constexpr int kMaxObjectDepth = 64;      // objects below objects, across every file
inline constexpr int kMaxSceneObjects = 50000;  // objects of one load, the templates' included

// One mistake taken apart, so that a check of many files can report it once,
// in the file where it is written.
struct LoadMistake {
  std::string file;     // where the mistaken value is written (a scene's override is the scene's)
  std::string path;     // object path below the root of that file's own tree ("" for the root, or outside objects)
  std::string field;    // "Type.field[2]", or ""
  std::string message;  // what is wrong, without where
};

// What a load produced.
struct SceneLoadResult {
  std::unique_ptr<Scene> scene;       // nullptr when there was any mistake
  std::vector<std::string> errors;    // every mistake: "file: /Object/Path: field 'Type.field': what"
  std::vector<LoadMistake> mistakes;  // the same mistakes in parts, in the same order
  // Every file the load read or tried to read (the scene, its templates and assets), relative to
  // the assets folder and sorted; also filled when the load failed, so a watcher knows what to wait on.
  std::vector<std::string> files;
};

// Loads scene and template files of one assets folder. Asset and template
// names are relative to that folder; assets are loaded once per scene load.
class SceneLoader {
 public:
  // assetsDir: the folder that file names are relative to.
  explicit SceneLoader(std::string assetsDir);

  // Builds the scene of a scene file (relative to the assets folder), not yet awake.
  SceneLoadResult Load(const std::string& file, int buildIndex = -1) const;
  // Builds a template file into a scratch scene and returns its mistakes (checks, tools).
  std::vector<std::string> CheckTemplate(const std::string& file) const;
  // The same, with the mistakes in parts and the files read.
  SceneLoadResult CheckTemplateParts(const std::string& file) const;

  // The folder that names are relative to.
  const std::string& assetsDir() const { return assetsDir_; }

 private:
  std::string assetsDir_;
};

}  // namespace engine
