#pragma once
// The passes of a frame, in drawing order: per camera the shadow map, the sky,
// the meshes (opaque, then transparent) and the sprites (lines, particles);
// then the overlay over everything. Each owns its program and GL objects, and
// each leaves depth writes on and no vertex array bound for the next one.
#include <GLES3/gl3.h>

#include <string>

#include "engine/render/RenderFrame.h"
#include "engine/render/gles3/GpuCache.h"

namespace engine::gles3 {

// The directional light's depth from its shadow box, one map for the frame.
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

// A vertical gradient behind everything, from one full-screen triangle on the far
// plane, drawn after the opaque meshes so that only the uncovered pixels shade it.
class SkyPass {
 public:
  bool Init(std::string* err);
  void Destroy();
  int Draw(const RenderList& list, const FrameLighting& look);

 private:
  GLuint prog_ = 0, vao_ = 0;
  GLint invViewProj_ = -1, top_ = -1, bottom_ = -1;
};

// Instanced lit meshes with the shadow map and fog.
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

// Lines and particles as blended camera-facing quads.
class SpritePass {
 public:
  bool Init(std::string* err);
  void Destroy();
  int Draw(const RenderList& list, const FrameLighting& look);

 private:
  GLuint prog_ = 0, vao_ = 0, vbo_ = 0;
  GLint viewProj_ = -1, camPos_ = -1, fogColor_ = -1, fog_ = -1;
};

// The screens' quads at full resolution, one draw per run of quads that share a texture.
class OverlayPass {
 public:
  bool Init(std::string* err);
  void Destroy();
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
