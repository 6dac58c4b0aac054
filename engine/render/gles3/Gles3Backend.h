#pragma once
// The OpenGL ES 3.0 backend (desktop Mesa, phones, WebGL2): instanced meshes
// with one directional light and its shadow map, ambient light, linear fog, a
// sky gradient, blended lines and particles, then the screens overlay at full
// resolution. It draws the frames that the render core builds; GL stays inside
// this folder, and this header is all a caller sees.
#include <memory>
#include <string>

#include "engine/render/RenderBackend.h"

namespace engine {

class Gles3Backend final : public RenderBackend {
 public:
  // Creates the backend on the GL context that is current (make a Window first).
  // Returns nullptr with a message in error when shaders or buffers cannot be made.
  static std::unique_ptr<Gles3Backend> Create(std::string* error);
  ~Gles3Backend() override;

  int drawCalls() const override;
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
  const char* name() const override { return "gles3"; }

  // Shadow map edge in texels (default 1024); takes effect on the next frame.
  void SetShadowMapSize(int texels);
  // Waits until the GPU has finished every command so far (benchmarks).
  void Finish();
  // Meshes that have buffers on the GPU; a Render frees those whose scene is gone.
  int gpuMeshCount() const;
  // The context lost every GL object (a browser may take a page's WebGL context and give it back
  // empty): makes programs, buffers and targets anew on the current context, and uploads meshes
  // and textures again as frames name them. The old names are dropped, not deleted, since they
  // belonged to the lost context. Settings (render scale, shadow map size) stay. False with the
  // reason in error when the new objects cannot be made.
  bool RebuildGpuObjects(std::string* error);

 protected:
  void Draw(const RenderFrame& frame) override;
  void ReleaseUnused() override;

 private:
  Gles3Backend();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
