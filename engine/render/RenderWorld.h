#pragma once
// The scene's drawable things: renderers, cameras, lights and settings that are
// active and enabled, kept up to date by their OnEnable / OnDisable so that a
// frame never has to search the object tree.
#include <vector>

#include "engine/core/Scene.h"

namespace engine {

class Renderer;
class MeshRenderer;
class LineRenderer;
class Camera;
class Light;
class RenderSettings;

class RenderWorld : public SceneModule {
 public:
  explicit RenderWorld(Scene&) {}

  void Add(Renderer* r);
  void Remove(Renderer* r);
  void Add(Camera* c);
  void Remove(Camera* c);
  void Add(Light* l);
  void Remove(Light* l);
  void Add(RenderSettings* s);
  void Remove(RenderSettings* s);

  const std::vector<MeshRenderer*>& meshes() const { return meshes_; }
  const std::vector<LineRenderer*>& lines() const { return lines_; }
  // Fills out with the active cameras in increasing depth (out is reused, so a frame does not allocate).
  void CamerasByDepth(std::vector<Camera*>& out) const;
  const std::vector<Camera*>& cameras() const { return cameras_; }
  // The first active light, or nullptr.
  Light* light() const { return lights_.empty() ? nullptr : lights_.front(); }
  // The first active settings, or nullptr.
  RenderSettings* settings() const { return settings_.empty() ? nullptr : settings_.front(); }

 private:
  std::vector<MeshRenderer*> meshes_;
  std::vector<LineRenderer*> lines_;
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  std::vector<RenderSettings*> settings_;
};

}  // namespace engine
