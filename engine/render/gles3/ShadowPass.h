#pragma once
// The directional light's depth from its shadow box, one map for the frame.
#include <GLES3/gl3.h>

#include <string>

#include "engine/render/RenderFrame.h"
#include "engine/render/gles3/GpuCache.h"

namespace engine::gles3 {

class ShadowPass {
 public:
  bool Init(std::string* err);
  void Destroy();
  // Draws the list's casters into the map (made or resized to size texels) and
  // returns the draw calls; the framebuffer target is bound again afterwards.
  int Draw(const RenderList& list, GpuCache& cache, int size, GLuint target);
  GLuint texture() const { return tex_; }
  int size() const { return size_; }

 private:
  GLuint prog_ = 0, fbo_ = 0, tex_ = 0;
  GLint viewProj_ = -1;
  int size_ = 0;
};

}  // namespace engine::gles3
