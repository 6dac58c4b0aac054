#pragma once
// Instanced lit meshes with the shadow map and fog.
#include <GLES3/gl3.h>

#include <string>

#include "engine/render/RenderFrame.h"
#include "engine/render/gles3/GpuCache.h"

namespace engine::gles3 {

class MeshPass {
 public:
  bool Init(std::string* err);
  void Destroy();
  // Sets the program and its uniforms, then draws the opaque batches; shadowMap 0: no shadows
  // this camera.
  int DrawOpaque(const RenderList& list, const FrameLighting& look, GLuint shadowMap, int shadowSize, GpuCache& cache);
  // Blends the transparent batches over what is drawn (the program is set again after the sky).
  int DrawTransparent(const RenderList& list, GpuCache& cache);

 private:
  GLuint prog_ = 0;
  struct {
    GLint viewProj, shadowVP, lightDir, lightColor, ambient, camPos, fogColor, fog, shadow, shadowMap;
  } u_{};
};

}  // namespace engine::gles3
