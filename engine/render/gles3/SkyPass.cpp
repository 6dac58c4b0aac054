#include "engine/render/gles3/GlProgram.h"
#include "engine/render/gles3/GlslSources.h"
#include "engine/render/gles3/SkyPass.h"

namespace engine::gles3 {

bool SkyPass::Init(std::string* err) {
  prog_ = LinkProgram("sky", glsl::kSkyVert, glsl::kSkyFrag, err);
  invViewProj_ = glGetUniformLocation(prog_, "uInvViewProj");
  top_ = glGetUniformLocation(prog_, "uTop");
  bottom_ = glGetUniformLocation(prog_, "uBottom");
  glGenVertexArrays(1, &vao_);  // the triangle comes from gl_VertexID; ES still wants a vertex array bound
  return prog_ != 0;
}

void SkyPass::Destroy() {
  glDeleteProgram(prog_);
  glDeleteVertexArrays(1, &vao_);
}

int SkyPass::Draw(const RenderList& list, const FrameLighting& look) {
  // Depth cleared to the far plane passes; any opaque mesh in front fails.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);  // the full-screen triangle's winding is not the meshes'
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glUseProgram(prog_);
  glUniformMatrix4fv(invViewProj_, 1, GL_FALSE, list.viewProjection.Inverse().m);
  glUniform3f(top_, look.skyTop.r, look.skyTop.g, look.skyTop.b);
  glUniform3f(bottom_, look.skyBottom.r, look.skyBottom.g, look.skyBottom.b);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  return 1;
}

}  // namespace engine::gles3
