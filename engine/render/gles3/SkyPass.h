#pragma once
// A vertical gradient behind everything, from one full-screen triangle on the far
// plane, drawn after the opaque meshes so that only the uncovered pixels shade it.
#include <GLES3/gl3.h>

#include <string>

#include "engine/render/RenderFrame.h"
#include "engine/render/gles3/GpuCache.h"

namespace engine::gles3 {

class SkyPass {
 public:
  bool Init(std::string* err);
  void Destroy();
  // Draws behind the opaque meshes of the list's camera; returns the draw calls made.
  int Draw(const RenderList& list, const FrameLighting& look);

 private:
  GLuint prog_ = 0, vao_ = 0;
  GLint invViewProj_ = -1, top_ = -1, bottom_ = -1;
};

}  // namespace engine::gles3
