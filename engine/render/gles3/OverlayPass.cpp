/*
 * Expands the overlay's quads into triangles on the CPU, uploads them all at once and draws them
 * in list order. Depth testing is off, so a later quad covers an earlier one. Init records the
 * vertex layout in the vertex array, which leaves Draw to bind it and refill the buffer. The
 * vertex list is a member so that its memory is reused from frame to frame.
 */
#include <cstddef>

#include "engine/render/gles3/GlProgram.h"
#include "engine/render/gles3/GlslSources.h"
#include "engine/render/gles3/OverlayPass.h"

namespace engine::gles3 {

bool OverlayPass::Init(std::string* err) {
  prog_ = LinkProgram("overlay", glsl::kOverlayVert, glsl::kOverlayFrag, err);
  screen_ = glGetUniformLocation(prog_, "uScreen");
  tex_ = glGetUniformLocation(prog_, "uTex");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const GLsizei us = sizeof(Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(Vertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(Vertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(Vertex, local)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(Vertex, shape)));
  glBindVertexArray(0);
  return prog_ != 0;
}

void OverlayPass::Destroy() {
  glDeleteProgram(prog_);
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

int OverlayPass::Draw(const Overlay& overlay, int w, int h, GpuCache& cache) {
  if (overlay.quads.empty()) return 0;
  glViewport(0, 0, w, h);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(prog_);
  glUniform2f(screen_, static_cast<float>(w), static_cast<float>(h));
  glUniform1i(tex_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);

  verts_.clear();
  for (const OverlayQuad& q : overlay.quads) {
    // Half sizes, in the same units as the corners: a quad from x 10 to 110 has hw 50, and its
    // local x runs from -50 to 50. The corner radius is passed unscaled beside them, so it must
    // use those units too.
    float hw = (q.x1 - q.x0) * 0.5f, hh = (q.y1 - q.y0) * 0.5f;
    float tex = q.texture ? 1.0f : 0.0f;
    auto V = [&](float x, float y, float u, float v, float lx, float ly) {
      return Vertex{{x, y}, {u, v}, {q.color.r, q.color.g, q.color.b, q.color.a}, {lx, ly}, {hw, hh, q.cornerRadius, tex}};
    };
    // v0 is the top row of the image, at the quad's top edge (y1).
    Vertex c[4] = {V(q.x0, q.y0, q.u0, q.v1, -hw, -hh), V(q.x1, q.y0, q.u1, q.v1, hw, -hh),
                   V(q.x1, q.y1, q.u1, q.v0, hw, hh), V(q.x0, q.y1, q.u0, q.v0, -hw, hh)};
    // Two triangles that share the diagonal from c[0] to c[2]. Each quad takes exactly six
    // vertices, which the draw loop below relies on to turn quad indices into vertex offsets.
    for (int i : {0, 1, 2, 0, 2, 3}) verts_.push_back(c[i]);
  }
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(Vertex)), verts_.data(), GL_STREAM_DRAW);
  // One draw per run of quads that share a texture: panels and text interleave
  // in hierarchy order, so order wins over fewer calls.
  // Untextured quads ignore the bound texture, so they join any run.
  int calls = 0;
  size_t i = 0, n = overlay.quads.size();
  while (i < n) {
    const AlphaImage* tex = overlay.quads[i].texture;
    size_t j = i + 1;
    // The run takes the first texture it meets and ends at a different one. With textures none, A,
    // none, B, the first run adopts A and covers quads 0 to 2, drawing 18 vertices from 0; the
    // second starts at vertex 18 with B. A run without any texture passes null on to the cache.
    for (; j < n; ++j) {
      const AlphaImage* t = overlay.quads[j].texture;
      if (t && tex && t != tex) break;
      if (t) tex = t;
    }
    glBindTexture(GL_TEXTURE_2D, cache.Texture(tex));
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(i * 6), static_cast<GLsizei>((j - i) * 6));
    ++calls;
    i = j;
  }
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  return calls;
}

}  // namespace engine::gles3
