/*
 * Renders the list's shadow casters, depth only, into a square texture for the mesh pass to
 * sample. Draw makes the texture and framebuffer on its first call, so texture() is 0 until then;
 * a new size replaces the storage under the same texture name. The casters' instances must be
 * uploaded beforehand. The viewport stays at the map's size, so drawing into target afterwards
 * needs its own.
 */
#include "engine/render/gles3/GlProgram.h"
#include "engine/render/gles3/GlslSources.h"
#include "engine/render/gles3/ShadowPass.h"

namespace engine::gles3 {

bool ShadowPass::Init(std::string* err) {
  prog_ = LinkProgram("shadow", glsl::kShadowVert, glsl::kShadowFrag, err);
  viewProj_ = glGetUniformLocation(prog_, "uViewProj");
  return prog_ != 0;
}

void ShadowPass::Destroy() {
  glDeleteProgram(prog_);
  glDeleteTextures(1, &tex_);
  glDeleteFramebuffers(1, &fbo_);
}

int ShadowPass::Draw(const RenderList& list, GpuCache& cache, int size, GLuint target) {
  if (size != size_ || !tex_) {
    size_ = size;
    if (!tex_) glGenTextures(1, &tex_);
    if (!fbo_) glGenFramebuffers(1, &fbo_);
    glBindTexture(GL_TEXTURE_2D, tex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size_, size_, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling now yields the result of comparing a reference depth with the stored one, not the
    // depth itself.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex_, 0);
    GLenum none = GL_NONE;
    // The framebuffer has no colour attachment, so colour output and reads are turned off.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, size_, size_);
  // glClear obeys the depth mask, so writes must be on before the clear.
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);  // thin pieces and planes must cast from both sides
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depth away from the light, more on steep slopes, so that lit surfaces do not
  // shadow themselves.
  glPolygonOffset(1.5f, 3.0f);
  glUseProgram(prog_);
  glUniformMatrix4fv(viewProj_, 1, GL_FALSE, list.shadow.viewProjection.m);
  int calls = cache.DrawBatches(list.shadowCasters);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  return calls;
}

}  // namespace engine::gles3
