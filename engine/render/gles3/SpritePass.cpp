/*
 * Draws the list's sprites in one blended call from vertices that arrive already laid out as
 * triangles. Init ties the SpriteVertex layout to the buffer once; Draw then only replaces the
 * buffer's contents. Depth is tested but not written, so the meshes must be drawn first to hide
 * the sprites behind them, while sprites blend with each other in list order.
 */
#include <cstddef>

#include "engine/render/gles3/GlProgram.h"
#include "engine/render/gles3/GlslSources.h"
#include "engine/render/gles3/SpritePass.h"

namespace engine::gles3 {

bool SpritePass::Init(std::string* err) {
  prog_ = LinkProgram("sprite", glsl::kSpriteVert, glsl::kSpriteFrag, err);
  viewProj_ = glGetUniformLocation(prog_, "uViewProj");
  camPos_ = glGetUniformLocation(prog_, "uCamPos");
  fogColor_ = glGetUniformLocation(prog_, "uFogColor");
  fog_ = glGetUniformLocation(prog_, "uFog");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  // Each attribute pointer below captures the buffer bound at that moment, so this bind must come
  // first.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const GLsizei ss = sizeof(SpriteVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ss, reinterpret_cast<void*>(offsetof(SpriteVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, ss, reinterpret_cast<void*>(offsetof(SpriteVertex, color)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, ss, reinterpret_cast<void*>(offsetof(SpriteVertex, uv)));
  glBindVertexArray(0);
  return prog_ != 0;
}

void SpritePass::Destroy() {
  glDeleteProgram(prog_);
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

int SpritePass::Draw(const RenderList& list, const FrameLighting& look) {
  if (list.sprites.empty()) return 0;
  // Blended over the meshes, depth-tested without depth writes.
  glEnable(GL_BLEND);
  // Alpha has its own factors so that the target gathers coverage: 0.5 over 0.5 gives 0.5 + 0.5 *
  // 0.5 = 0.75, where the colour factors would give 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glUseProgram(prog_);
  glUniformMatrix4fv(viewProj_, 1, GL_FALSE, list.viewProjection.m);
  glUniform3f(camPos_, list.cameraPosition.x, list.cameraPosition.y, list.cameraPosition.z);
  glUniform3f(fogColor_, look.fogColor.r, look.fogColor.g, look.fogColor.b);
  glUniform3f(fog_, look.fogStart, look.fogEnd, look.fog ? 1.0f : 0.0f);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.sprites.size() * sizeof(SpriteVertex)),
               list.sprites.data(), GL_STREAM_DRAW);
  // The count is in vertices, not quads: ten quads of two triangles each are 60.
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(list.sprites.size()));
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  return 1;
}

}  // namespace engine::gles3
