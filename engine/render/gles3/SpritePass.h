#pragma once
// Lines and particles as blended camera-facing quads.
#include <GLES3/gl3.h>

#include <string>

#include "engine/render/RenderFrame.h"
#include "engine/render/gles3/GpuCache.h"

namespace engine::gles3 {

class SpritePass {
 public:
  bool Init(std::string* err);
  void Destroy();
  // Draws the list's sprites, fogged like the meshes; returns the draw calls made.
  int Draw(const RenderList& list, const FrameLighting& look);

 private:
  GLuint prog_ = 0, vao_ = 0, vbo_ = 0;
  GLint viewProj_ = -1, camPos_ = -1, fogColor_ = -1, fog_ = -1;
};

}  // namespace engine::gles3
