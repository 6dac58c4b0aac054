/*
 * Draws a finished RenderFrame with GL: every camera view goes into the window's framebuffer or,
 * when the frame is scaled, into an offscreen target that is then stretched to the window, and the
 * overlay follows at full size. The passes share one cache of meshes, textures and instances, and
 * each view fills its instance buffer before its passes run. GL calls need the context current
 * from creation through destruction. Draw also records the frame's size, which ReadPixels relies
 * on later.
 */
#include "engine/render/gles3/Gles3Backend.h"

#include <GLES3/gl3.h>

#include <algorithm>

#include "engine/render/gles3/GpuCache.h"
#include "engine/render/gles3/MeshPass.h"
#include "engine/render/gles3/OverlayPass.h"
#include "engine/render/gles3/ShadowPass.h"
#include "engine/render/gles3/SkyPass.h"
#include "engine/render/gles3/SpritePass.h"

namespace engine {

using namespace gles3;

// The passes of a frame, in drawing order: per camera the shadow map, the opaque
// meshes, the sky where they left the background, the transparent meshes and the
// sprites; then the overlay over everything. Each pass owns its program and GL
// objects and leaves depth writes on and no vertex array bound.
struct Gles3Backend::Impl {
  GpuCache cache;
  ShadowPass shadow;
  SkyPass sky;
  MeshPass mesh;
  SpritePass sprite;
  OverlayPass overlay;
  // The 3D scene's target while the render scale is below 1.
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  // Size the target's storage was last allocated for; a frame of the same size reuses it.
  int sceneW = 0, sceneH = 0;
  int drawCalls = 0;
  // Output size of the last frame, 0 until the first Draw.
  int lastW = 0, lastH = 0;

  bool Init(std::string* err);
  void Destroy();
  void EnsureSceneTarget(int w, int h);
  void DrawView(const RenderFrame& frame, const CameraView& view, GLuint target);
};

bool Gles3Backend::Impl::Init(std::string* err) {
  cache.Init();
  // Stops at the first pass that fails, leaving its message in err; the passes after it keep their
  // zero names.
  if (!mesh.Init(err) || !shadow.Init(err) || !sky.Init(err) || !sprite.Init(err) || !overlay.Init(err)) return false;
  // Catches failures that GL only flags, such as running out of memory for a buffer. An error
  // already pending on the context would count too.
  if (GLenum e = glGetError(); e != GL_NO_ERROR) {
    if (err) *err = "GL error " + std::to_string(e) + " while creating the renderer's buffers";
    return false;
  }
  return true;
}

void Gles3Backend::Impl::Destroy() {
  cache.Destroy();
  shadow.Destroy();
  sky.Destroy();
  mesh.Destroy();
  sprite.Destroy();
  overlay.Destroy();
  // These names are still 0 if no scaled frame was drawn, and GL ignores a 0 here.
  glDeleteTextures(1, &sceneColor);
  glDeleteRenderbuffers(1, &sceneDepth);
  glDeleteFramebuffers(1, &sceneFbo);
}

void Gles3Backend::Impl::EnsureSceneTarget(int w, int h) {
  if (sceneFbo && sceneW == w && sceneH == h) return;
  sceneW = w;
  sceneH = h;
  // The names are made once; a resize only gives them new storage.
  if (!sceneFbo) {
    glGenFramebuffers(1, &sceneFbo);
    glGenTextures(1, &sceneColor);
    glGenRenderbuffers(1, &sceneDepth);
  }
  glBindTexture(GL_TEXTURE_2D, sceneColor);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
}

void Gles3Backend::Impl::DrawView(const RenderFrame& frame, const CameraView& view, GLuint target) {
  const RenderList& list = view.list;
  // Batches find their instances by position in this buffer, so it is filled before any pass
  // draws. The next view overwrites it, so views are drawn one after another.
  cache.UploadInstances(list.instances);
  // With no casters the shadow pass is skipped and the mesh pass gets 0, so a map left from
  // another view is not applied.
  const bool shadows = list.shadow.enabled && !list.shadowCasters.empty();
  if (shadows) drawCalls += shadow.Draw(list, cache, frame.shadowMapSize, target);
  glViewport(0, 0, frame.sceneWidth, frame.sceneHeight);

  // glClear obeys the depth mask; with writes off the depth buffer would keep its old values.
  glDepthMask(GL_TRUE);
  // Only the first camera clears colour and draws the sky. Later cameras keep the picture and
  // clear depth alone, so their meshes are not hidden by what an earlier camera drew.
  if (view.first) {
    glClearColor(view.background.r, view.background.g, view.background.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  drawCalls += mesh.DrawOpaque(list, frame.lighting, shadows ? shadow.texture() : 0, shadow.size(), cache);
  // Opaque meshes replace what is under them, so the sky behind them can come after them.
  if (view.first && frame.lighting.sky) drawCalls += sky.Draw(list, frame.lighting);
  // Blending mixes with the pixels already there, so these come after the opaque meshes and the
  // sky.
  drawCalls += mesh.DrawTransparent(list, cache);
  drawCalls += sprite.Draw(list, frame.lighting);
}

Gles3Backend::Gles3Backend() : impl_(std::make_unique<Impl>()) {}

Gles3Backend::~Gles3Backend() { impl_->Destroy(); }

std::unique_ptr<Gles3Backend> Gles3Backend::Create(std::string* error) {
  const GLubyte* version = glGetString(GL_VERSION);
  if (!version) {
    if (error) *error = "no current GL context (create the window first)";
    return nullptr;
  }
  // The constructor is private, so make_unique cannot reach it. If Init fails, the destructor
  // releases what was made so far.
  std::unique_ptr<Gles3Backend> b(new Gles3Backend());
  if (!b->impl_->Init(error)) return nullptr;
  return b;
}

bool Gles3Backend::RebuildGpuObjects(std::string* error) {
  // Impl frees GL names only in Destroy, which is not called here: on the new context the same
  // numbers could belong to other objects.
  impl_ = std::make_unique<Impl>();
  // Errors that calls on the lost context left behind are not the new objects'.
  for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
  }
  return impl_->Init(error);
}

void Gles3Backend::SetShadowMapSize(int texels) { builder_.SetShadowMapSize(texels); }

void Gles3Backend::Finish() { glFinish(); }

int Gles3Backend::drawCalls() const { return impl_->drawCalls; }

int Gles3Backend::gpuMeshCount() const { return impl_->cache.meshCount(); }

void Gles3Backend::Draw(const RenderFrame& frame) {
  Impl& d = *impl_;
  d.drawCalls = 0;
  d.lastW = frame.width;
  d.lastH = frame.height;
  if (frame.scaled) d.EnsureSceneTarget(frame.sceneWidth, frame.sceneHeight);
  const GLuint target = frame.scaled ? d.sceneFbo : 0;
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, frame.sceneWidth, frame.sceneHeight);
  // Without a camera the target is cleared to black instead of keeping old contents; the overlay
  // is still drawn.
  if (frame.views.empty()) {
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (const CameraView& view : frame.views) d.DrawView(frame, view, target);

  if (frame.scaled) {
    // Stretches colour only, since GL allows linear filtering for nothing else in a blit. A 960 by
    // 540 scene on a 1920 by 1080 window spreads each scene pixel over 2 by 2 window pixels.
    // Framebuffer 0 is bound again afterwards for the overlay.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.sceneFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, frame.sceneWidth, frame.sceneHeight, 0, 0, frame.width, frame.height, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  d.drawCalls += d.overlay.Draw(frame.overlay, frame.width, frame.height, d.cache);
}

void Gles3Backend::ReleaseUnused() { impl_->cache.FreeGoneMeshes(); }

// On a GL error the result is false, but width, height and rgba have already been changed.
bool Gles3Backend::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  Impl& d = *impl_;
  if (d.lastW <= 0 || d.lastH <= 0) return false;
  width = d.lastW;
  height = d.lastH;
  rgba.resize(static_cast<size_t>(width) * height * 4);
  // Framebuffer 0 holds the finished picture with the overlay; the scaled scene target lacks it.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  if (glGetError() != GL_NO_ERROR) return false;
  // GL's rows run bottom-up; images run top-down.
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> tmp(row);
  // Swaps rows from the outside in. With height 5, rows 0 and 4 then 1 and 3 trade places, and row
  // 2 stays.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = rgba.data() + y * row;
    uint8_t* b = rgba.data() + (height - 1 - y) * row;
    std::copy(a, a + row, tmp.data());
    std::copy(b, b + row, a);
    std::copy(tmp.data(), tmp.data() + row, b);
  }
  return true;
}

}  // namespace engine
