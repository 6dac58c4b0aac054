#pragma once
// The screens' quads at full resolution, one draw per run of quads that share a texture.
#include <GLES3/gl3.h>

#include <string>
#include <vector>

#include "engine/render/RenderFrame.h"
#include "engine/render/gles3/GpuCache.h"

namespace engine::gles3 {

class OverlayPass {
 public:
  bool Init(std::string* err);
  void Destroy();
  // Draws over the whole width by height target; returns the draw calls made.
  int Draw(const Overlay& overlay, int width, int height, GpuCache& cache);

 private:
  // Position, uv, colour, position from the quad's centre, shape.
  struct Vertex {
    float pos[2], uv[2], color[4], local[2], shape[4];
  };
  GLuint prog_ = 0, vao_ = 0, vbo_ = 0;
  GLint screen_ = -1, tex_ = -1;
  std::vector<Vertex> verts_;
};

}  // namespace engine::gles3
