/*
 * Draws lit mesh batches with one program in two steps: opaque batches first, writing depth, then
 * transparent ones blended over them. DrawOpaque uploads the camera, light, fog and shadow
 * uniforms. DrawTransparent uploads none and relies on the values the program object still holds,
 * so it must follow DrawOpaque for the same list. The geometry and the returned call counts come
 * from GpuCache, whose instance buffer must already hold this camera's instances.
 */
#include <algorithm>

#include "engine/render/gles3/GlProgram.h"
#include "engine/render/gles3/GlslSources.h"
#include "engine/render/gles3/MeshPass.h"

namespace engine::gles3 {
namespace {

void SetVec3(GLint loc, Vec3 v) { glUniform3f(loc, v.x, v.y, v.z); }
void SetColor3(GLint loc, Color c) { glUniform3f(loc, c.r, c.g, c.b); }

}  // namespace

bool MeshPass::Init(std::string* err) {
  prog_ = LinkProgram("mesh", glsl::kMeshVert, glsl::kMeshFrag, err);
  auto U = [this](const char* n) { return glGetUniformLocation(prog_, n); };
  // The braces fill u_ by position, so this order must match the fields of the struct in
  // MeshPass.h; a swapped pair would still compile and feed the wrong uniforms.
  u_ = {U("uViewProj"), U("uShadowVP"), U("uLightDir"), U("uLightColor"), U("uAmbient"),
        U("uCamPos"),   U("uFogColor"), U("uFog"),      U("uShadow"),     U("uShadowMap")};
  return prog_ != 0;
}

void MeshPass::Destroy() { glDeleteProgram(prog_); }

int MeshPass::DrawOpaque(const RenderList& list, const FrameLighting& look, GLuint shadowMap, int shadowSize,
                         GpuCache& cache) {
  glUseProgram(prog_);
  glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, list.viewProjection.m);
  glUniformMatrix4fv(u_.shadowVP, 1, GL_FALSE, list.shadow.viewProjection.m);
  SetVec3(u_.lightDir, look.lightDirection);
  SetColor3(u_.lightColor, look.lightColor);
  SetColor3(u_.ambient, look.ambient);
  SetVec3(u_.camPos, list.cameraPosition);
  SetColor3(u_.fogColor, look.fogColor);
  glUniform3f(u_.fog, look.fogStart, look.fogEnd, look.fog ? 1.0f : 0.0f);
  // Shadow switch, strength and the width of one texel in map coordinates, 1/2048 for a 2048 map.
  // The max keeps the division finite when size 0 arrives without a map.
  glUniform3f(u_.shadow, shadowMap ? 1.0f : 0.0f, look.shadowStrength, 1.0f / static_cast<float>(std::max(shadowSize, 1)));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadowMap);
  glUniform1i(u_.shadowMap, 0);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Mesh triangles wind counter-clockwise in the left-handed world; the z flip
  // of the view mirrors them, so GL sees them clockwise.
  glFrontFace(GL_CW);
  int calls = cache.DrawBatches(list.opaque);
  glBindVertexArray(0);
  return calls;
}

int MeshPass::DrawTransparent(const RenderList& list, GpuCache& cache) {
  if (list.transparent.empty()) return 0;
  glUseProgram(prog_);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Still tested against the opaque depth, but not written, so a transparent surface cannot hide
  // another one drawn after it.
  glDepthMask(GL_FALSE);
  int calls = cache.DrawBatches(list.transparent);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  return calls;
}

}  // namespace engine::gles3
